<?xml version="1.0" encoding="UTF-8"?>
<!-- The page folder's file list, fixed whatever the data. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:o="urn:schemas-microsoft-com:office:office">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>
  <xsl:param name="filename" select="''"/>

  <xsl:template match="/">
    <xml>
      <o:MainFile HRef="::Session_Report_Session_1_12.3.15_PRD.htm"/>
      <o:File HRef="stylesheet.css"/>
      <o:File HRef="tabstrip.htm"/>
      <o:File HRef="sheet001.htm"/>
      <o:File HRef="sheet002.htm"/>
      <o:File HRef="image001.png"/>
      <o:File HRef="image002.png"/>
      <o:File HRef="sheet003.htm"/>
      <o:File HRef="image003.png"/>
      <o:File HRef="image004.png"/>
      <o:File HRef="filelist.xml"/>
    </xml>
  </xsl:template>
</xsl:stylesheet>
