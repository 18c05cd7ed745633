<?xml version="1.0" encoding="UTF-8"?>
<!-- The legend block shared by the summary and question sheets. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
                xmlns:exsl="http://exslt.org/common" exclude-result-prefixes="exsl">

  <xsl:include href="cells.xsl"/>

  <!-- Columns E to H of a legend row share one style. -->
  <xsl:template name="legendMiddle">
    <xsl:param name="row"/>
    <xsl:param name="s"/>
    <c r="E{$row}" s="{$s}"/><c r="F{$row}" s="{$s}"/><c r="G{$row}" s="{$s}"/><c r="H{$row}" s="{$s}"/>
  </xsl:template>

  <xsl:template name="legendHeader">
    <xsl:param name="row"/>
    <xsl:call-template name="text">
      <xsl:with-param name="ref" select="concat('D', $row)"/>
      <xsl:with-param name="s" select="27"/>
      <xsl:with-param name="value" select="'Legend'"/>
    </xsl:call-template>
    <xsl:call-template name="legendMiddle"><xsl:with-param name="row" select="$row"/><xsl:with-param name="s" select="28"/></xsl:call-template>
    <c r="I{$row}" s="29"/>
  </xsl:template>

  <!-- A legend line: D holds the text (s 30 unless given), E to I the frame. -->
  <xsl:template name="legendLine">
    <xsl:param name="row"/>
    <xsl:param name="value" select="''"/>
    <xsl:param name="s" select="30"/>
    <xsl:choose>
      <xsl:when test="$value != ''">
        <xsl:call-template name="text">
          <xsl:with-param name="ref" select="concat('D', $row)"/>
          <xsl:with-param name="s" select="$s"/>
          <xsl:with-param name="value" select="$value"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><c r="D{$row}" s="{$s}"/></xsl:otherwise>
    </xsl:choose>
    <xsl:call-template name="legendMiddle"><xsl:with-param name="row" select="$row"/><xsl:with-param name="s" select="31"/></xsl:call-template>
    <c r="I{$row}" s="32"/>
  </xsl:template>

  <xsl:template name="legendRed">
    <xsl:param name="row"/>
    <c r="D{$row}" s="30" t="inlineStr">
      <is>
        <r><rPr><b/><sz val="12"/><color rgb="FFFF0000"/><rFont val="Verdana"/></rPr><t>Bold Red</t></r>
        <r><rPr><sz val="12"/><rFont val="Verdana"/><family val="2"/></rPr><t xml:space="preserve"> = incorrect</t></r>
      </is>
    </c>
    <xsl:call-template name="legendMiddle"><xsl:with-param name="row" select="$row"/><xsl:with-param name="s" select="31"/></xsl:call-template>
    <c r="I{$row}" s="32"/>
  </xsl:template>

  <xsl:template name="legendClose">
    <xsl:param name="row"/>
    <xsl:call-template name="text">
      <xsl:with-param name="ref" select="concat('D', $row)"/>
      <xsl:with-param name="s" select="34"/>
      <xsl:with-param name="value" select="'Black = correct'"/>
    </xsl:call-template>
    <xsl:call-template name="legendMiddle"><xsl:with-param name="row" select="$row"/><xsl:with-param name="s" select="35"/></xsl:call-template>
    <c r="I{$row}" s="36"/>
  </xsl:template>

</xsl:stylesheet>
