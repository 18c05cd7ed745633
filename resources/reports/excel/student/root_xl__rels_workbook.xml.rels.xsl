<?xml version="1.0" encoding="UTF-8"?>
<!-- Workbook relationships of the student summary, numbered after the
     students although the workbook has one sheet. No calculation chain: the
     package has none of its own. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <xsl:output method="xml" encoding="UTF-8" standalone="yes" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>
  <xsl:variable name="type" select="'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'"/>

  <xsl:template match="/">
    <xsl:variable name="s" select="count(/Root/Course/Students/*)"/>
    <Relationships>
      <Relationship Id="rId1" Type="{$type}worksheet" Target="worksheets/sheet1.xml"/>
      <Relationship Id="rId{$s + 2}" Type="{$type}theme" Target="theme/theme1.xml"/>
      <Relationship Id="rId{$s + 3}" Type="{$type}styles" Target="styles.xml"/>
      <Relationship Id="rId{$s + 4}" Type="{$type}sharedStrings" Target="sharedStrings.xml"/>
    </Relationships>
  </xsl:template>
</xsl:stylesheet>
