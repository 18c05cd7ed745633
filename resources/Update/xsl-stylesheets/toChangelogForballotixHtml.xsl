<?xml version="1.0" encoding="UTF-8"?>
<!-- The update dialog's changelog: one HTML body per "mergedHistory". -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" indent="yes"/>
  <xsl:template match="mergedHistory">
    <body>
      <h2><xsl:value-of select="description/framework"/><xsl:text> </xsl:text><xsl:value-of select="description/version"/></h2>
      <div>Released on <xsl:value-of select="description/date"/></div>
      <p><xsl:value-of select="description/preamble"/></p>
      <xsl:for-each select="changes">
        <h3><xsl:value-of select="@app"/></h3>
        <xsl:for-each select="list">
          <h4><xsl:value-of select="@kind"/></h4>
          <ul>
            <xsl:for-each select="li">
              <xsl:sort select="@weight" data-type="number" order="descending"/>
              <li><b><xsl:value-of select="desc"/>. </b><xsl:value-of select="longDesc"/></li>
            </xsl:for-each>
          </ul>
        </xsl:for-each>
      </xsl:for-each>
    </body>
  </xsl:template>
</xsl:stylesheet>
