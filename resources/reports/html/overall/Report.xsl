<?xml version="1.0" encoding="UTF-8"?>
<!-- Step list of the overall summary page. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:param name="QN" select="'Q0'"/>
  <xsl:template match="/">
    <xsl:text># overall summary page
root_overall_html.xsl, Session_01data.xml, outrepaired/top.htm
</xsl:text>
  </xsl:template>
</xsl:stylesheet>
