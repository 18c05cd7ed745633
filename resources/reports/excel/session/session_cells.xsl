<?xml version="1.0" encoding="UTF-8"?>
<!-- Cells and the legend block shared by the summary and question sheets. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
                xmlns:exsl="http://exslt.org/common" exclude-result-prefixes="exsl">

  <xsl:key name="string" match="string" use="@id"/>
  <xsl:variable name="letters" select="document('list02.xml')"/>

  <!-- The letter name of column k. -->
  <xsl:template name="L">
    <xsl:param name="k"/>
    <xsl:for-each select="$letters">
      <xsl:value-of select="key('string', string($k))"/>
    </xsl:for-each>
  </xsl:template>

  <!-- The data writes numbers with a grouping comma, which no spreadsheet
       reads as a number. -->
  <xsl:template name="numberText">
    <xsl:param name="value"/>
    <xsl:value-of select="translate(normalize-space($value), ',', '')"/>
  </xsl:template>

  <xsl:template name="text">
    <xsl:param name="ref"/>
    <xsl:param name="s"/>
    <xsl:param name="value"/>
    <c r="{$ref}" s="{$s}" t="inlineStr"><is><t xml:space="preserve"><xsl:value-of select="$value"/></t></is></c>
  </xsl:template>

  <xsl:template name="number">
    <xsl:param name="ref"/>
    <xsl:param name="s"/>
    <xsl:param name="value"/>
    <xsl:variable name="n">
      <xsl:call-template name="numberText"><xsl:with-param name="value" select="$value"/></xsl:call-template>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="string(number($n)) != 'NaN'">
        <c r="{$ref}" s="{$s}" t="n"><v><xsl:value-of select="number($n)"/></v></c>
      </xsl:when>
      <!-- Nothing that reads as a number: a styled cell without a value. -->
      <xsl:otherwise><c r="{$ref}" s="{$s}"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="formula">
    <xsl:param name="ref"/>
    <xsl:param name="s"/>
    <xsl:param name="f"/>
    <xsl:param name="cached"/>
    <c r="{$ref}" s="{$s}" t="n"><f><xsl:value-of select="$f"/></f><v><xsl:value-of select="$cached"/></v></c>
  </xsl:template>

  <xsl:template name="empty">
    <xsl:param name="ref"/>
    <xsl:param name="s"/>
    <c r="{$ref}" s="{$s}"/>
  </xsl:template>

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

  <xsl:template name="tail">
    <pageMargins left="0.74791666666666667" right="0.74791666666666667" top="0.98402777777777772"
                 bottom="0.98402777777777772" header="0.51180555555555551" footer="0.51180555555555551"/>
    <pageSetup firstPageNumber="0" orientation="portrait" horizontalDpi="300" verticalDpi="300"/>
  </xsl:template>

  <xsl:template name="extensions">
    <extLst>
      <ext uri="{{64002731-A6B0-56B0-2670-7721B7C09600}}" xmlns:mx="http://schemas.microsoft.com/office/mac/excel/2008/main">
        <mx:PLV Mode="0" OnePage="0" WScale="0"/>
      </ext>
      <ext uri="NaN" xmlns:mx="http://schemas.microsoft.com/office/mac/excel/2008/main">
        <mx:PLV Mode="0" OnePage="0" WScale="0"/>
      </ext>
    </extLst>
  </xsl:template>
</xsl:stylesheet>
