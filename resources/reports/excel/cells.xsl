<?xml version="1.0" encoding="UTF-8"?>
<!-- Cells, column letters and the sheet tail shared by the workbook
     templates' worksheets. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">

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

  <!-- text with every mark doubled, as a formula's string or a quoted sheet
       name needs it. -->
  <xsl:template name="doubled">
    <xsl:param name="text"/>
    <xsl:param name="mark"/>
    <xsl:choose>
      <xsl:when test="contains($text, $mark)">
        <xsl:value-of select="concat(substring-before($text, $mark), $mark, $mark)"/>
        <xsl:call-template name="doubled">
          <xsl:with-param name="text" select="substring-after($text, $mark)"/>
          <xsl:with-param name="mark" select="$mark"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="tail">
    <pageMargins left="0.74791666666666667" right="0.74791666666666667" top="0.98402777777777772"
                 bottom="0.98402777777777772" header="0.51180555555555551" footer="0.51180555555555551"/>
    <pageSetup firstPageNumber="0" orientation="portrait" horizontalDpi="300" verticalDpi="300"/>
  </xsl:template>

  <!-- The page layout extension; the session and overall sheets carry it
       twice, the second time under the uri "NaN". -->
  <xsl:template name="extensions">
    <xsl:param name="twice" select="true()"/>
    <extLst>
      <ext uri="{{64002731-A6B0-56B0-2670-7721B7C09600}}" xmlns:mx="http://schemas.microsoft.com/office/mac/excel/2008/main">
        <mx:PLV Mode="0" OnePage="0" WScale="0"/>
      </ext>
      <xsl:if test="$twice">
        <ext uri="NaN" xmlns:mx="http://schemas.microsoft.com/office/mac/excel/2008/main">
          <mx:PLV Mode="0" OnePage="0" WScale="0"/>
        </ext>
      </xsl:if>
    </extLst>
  </xsl:template>
</xsl:stylesheet>
