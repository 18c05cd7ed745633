<?xml version="1.0" encoding="UTF-8"?>
<!-- A question sheet's one relationship: its drawing. QN is the sheet's
     position among the questions, so sheet k + 1 shows drawing k. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <xsl:output method="xml" encoding="UTF-8" standalone="yes" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>

  <xsl:template match="/">
    <Relationships>
      <Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing{$QN}.xml"/>
    </Relationships>
  </xsl:template>
</xsl:stylesheet>
