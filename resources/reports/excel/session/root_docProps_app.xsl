<?xml version="1.0" encoding="UTF-8"?>
<!-- Extended properties: the summary sheet and one title per question sheet,
     named as the workbook names them. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"
                xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">
  <xsl:output method="xml" encoding="UTF-8" standalone="yes" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>

  <xsl:template match="/">
    <xsl:variable name="count" select="1 + count(/ROOT/SESSION/QUESTIONS/question)"/>
    <Properties>
      <Application>Microsoft Macintosh Excel</Application>
      <DocSecurity>0</DocSecurity>
      <ScaleCrop>false</ScaleCrop>
      <HeadingPairs>
        <vt:vector size="2" baseType="variant">
          <vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>
          <vt:variant><vt:i4><xsl:value-of select="$count"/></vt:i4></vt:variant>
        </vt:vector>
      </HeadingPairs>
      <TitlesOfParts>
        <vt:vector size="{$count}" baseType="lpstr">
          <vt:lpstr>Session - Summary</vt:lpstr>
          <xsl:for-each select="/ROOT/SESSION/QUESTIONS/question">
            <vt:lpstr><xsl:value-of select="@sheet"/></vt:lpstr>
          </xsl:for-each>
        </vt:vector>
      </TitlesOfParts>
      <LinksUpToDate>false</LinksUpToDate>
      <SharedDoc>false</SharedDoc>
      <HyperlinksChanged>false</HyperlinksChanged>
      <AppVersion>14.0300</AppVersion>
    </Properties>
  </xsl:template>
</xsl:stylesheet>
