<?xml version="1.0" encoding="UTF-8"?>
<!-- Content types of the session summary workbook: one worksheet and one
     drawing per question besides the fixed parts. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
  <xsl:output method="xml" encoding="UTF-8" standalone="yes" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>
  <xsl:variable name="sheet" select="'application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml'"/>

  <xsl:template match="/">
    <Types>
      <Default Extension="xml" ContentType="application/xml"/>
      <Default Extension="jpeg" ContentType="image/jpeg"/>
      <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
      <!-- The screenshots are .jpg: typed as what they are, or readers drop them. -->
      <Default Extension="jpg" ContentType="image/jpeg"/>
      <Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
      <Override PartName="/xl/worksheets/sheet1.xml" ContentType="{$sheet}"/>
      <xsl:for-each select="/ROOT/SESSION/QUESTIONS/question">
        <Override PartName="/xl/worksheets/sheet{1 + position()}.xml" ContentType="{$sheet}"/>
      </xsl:for-each>
      <Override PartName="/xl/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>
      <Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
      <Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
      <xsl:for-each select="/ROOT/SESSION/QUESTIONS/question">
        <Override PartName="/xl/drawings/drawing{position()}.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>
      </xsl:for-each>
      <Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>
      <Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>
    </Types>
  </xsl:template>
</xsl:stylesheet>
