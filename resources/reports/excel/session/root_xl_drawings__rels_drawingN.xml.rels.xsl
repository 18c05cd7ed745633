<?xml version="1.0" encoding="UTF-8"?>
<!-- A question drawing's pictures: a relationship only for an image the data
     names, so none points at a part that is not there. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/package/2006/relationships"
                xmlns:str="http://exslt.org/strings" exclude-result-prefixes="str">
  <xsl:output method="xml" encoding="UTF-8" standalone="yes" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>
  <xsl:variable name="type" select="'http://schemas.openxmlformats.org/officeDocument/2006/relationships/image'"/>

  <xsl:template match="/">
    <xsl:variable name="q" select="/ROOT/SESSION/QUESTIONS/question[@id = concat('q', $QN)]"/>
    <Relationships>
      <xsl:if test="string($q/@file) != ''">
        <Relationship Id="rId1" Type="{$type}" Target="../media/{str:encode-uri(string($q/@file), true())}"/>
      </xsl:if>
      <xsl:if test="string($q/@cFile) != ''">
        <Relationship Id="rId2" Type="{$type}" Target="../media/{str:encode-uri(string($q/@cFile), true())}"/>
      </xsl:if>
    </Relationships>
  </xsl:template>
</xsl:stylesheet>
