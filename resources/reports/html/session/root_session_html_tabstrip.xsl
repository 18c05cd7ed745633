<?xml version="1.0" encoding="UTF-8"?>
<!-- The tab strip under the pages: the summary, then one tab per question. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>
  <xsl:param name="filename" select="''"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=macintosh"/>
        <meta name="ProgId" content="Excel.Sheet"/>
        <meta name="Generator" content="Microsoft Excel 14"/>
        <link id="Main-File" rel="Main-File" href="../{$filename}.htm"/>
        <!-- Opened on its own, the strip brings up the main page instead. -->
        <script language="JavaScript">
          <xsl:text>if (window.name != "frTabs") window.location.replace(document.all ? document.all.item("Main-File").href : document.getElementById("Main-File").href);</xsl:text>
        </script>
        <style>
          <xsl:text>A { text-decoration: none; color: #000000; font-size: 9pt; }</xsl:text>
        </style>
      </head>
      <body topmargin="0" leftmargin="0" bgcolor="#808080">
        <table border="0" cellspacing="1">
          <tr>
            <xsl:call-template name="tab">
              <xsl:with-param name="href" select="'sheet1.htm'"/>
              <xsl:with-param name="label" select="'Session - Summary'"/>
            </xsl:call-template>
            <xsl:for-each select="/ROOT/SESSION/QUESTIONS/question">
              <xsl:call-template name="tab">
                <xsl:with-param name="href" select="concat('sheet', position() + 1, '.htm')"/>
                <xsl:with-param name="label" select="@name"/>
              </xsl:call-template>
            </xsl:for-each>
          </tr>
        </table>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="tab">
    <xsl:param name="href"/>
    <xsl:param name="label"/>
    <td bgcolor="#FFFFFF" nowrap="nowrap"><b><small><small>&#160;<a href="{$href}" target="frSheet"><font face="Arial" color="#000000"><xsl:value-of select="$label"/></font></a>&#160;</small></small></b></td>
  </xsl:template>
</xsl:stylesheet>
