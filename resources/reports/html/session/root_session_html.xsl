<?xml version="1.0" encoding="UTF-8"?>
<!-- The report's main page: a frameset of the page shown above and the tab
     strip below, both in the page folder beside it. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:x="urn:schemas-microsoft-com:office:excel"
                xmlns="http://www.w3.org/TR/REC-html40"
                xmlns:str="http://exslt.org/strings" exclude-result-prefixes="str">
  <xsl:include href="session_html_parts.xsl"/>
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>
  <xsl:param name="filename" select="''"/>

  <!-- The page folder as a URL: the base name keeps "[", "\", "]" and "^". -->
  <xsl:variable name="folder">
    <xsl:call-template name="url"><xsl:with-param name="path" select="$filename"/></xsl:call-template>
    <xsl:text>_files/</xsl:text>
  </xsl:variable>

  <xsl:template match="/">
    <xsl:call-template name="leadingComment"/>
    <html>
      <head>
        <meta name="Excel Workbook Frameset"/>
        <xsl:call-template name="metas">
          <xsl:with-param name="ns" select="'http://www.w3.org/TR/REC-html40'"/>
        </xsl:call-template>
        <link id="shLink" href="{$folder}sheet1.htm"/>
        <xsl:for-each select="/ROOT/SESSION/QUESTIONS/question">
          <link id="shLink" href="{$folder}sheet{1 + position()}.htm"/>
        </xsl:for-each>
        <link id="shLink"/>
        <!-- The spreadsheet program's script here switched sheets through
             the links above; the tab strip's links do that. -->
        <script language="JavaScript"></script>
      </head>
      <frameset rows="*,39" border="0" width="0" frameborder="no" framespacing="0">
        <frame src="{$folder}sheet1.htm" name="frSheet"/>
        <frame src="{$folder}tabstrip.htm" name="frTabs" marginwidth="0" marginheight="0"/>
        <noframes>
          <body>
            <p>This page uses frames, but your browser doesn't support them.</p>
          </body>
        </noframes>
      </frameset>
    </html>
  </xsl:template>
</xsl:stylesheet>
