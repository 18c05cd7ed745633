<?xml version="1.0" encoding="UTF-8"?>
<!-- The page folder's file list: the files the report delivers there, the
     main page beside the folder first. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:o="urn:schemas-microsoft-com:office:office">
  <xsl:include href="session_html_parts.xsl"/>
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>
  <xsl:param name="filename" select="''"/>

  <xsl:template match="/">
    <xml>
      <o:MainFile>
        <xsl:attribute name="HRef">
          <xsl:text>../</xsl:text>
          <xsl:call-template name="url"><xsl:with-param name="path" select="$filename"/></xsl:call-template>
          <xsl:text>.htm</xsl:text>
        </xsl:attribute>
      </o:MainFile>
      <o:File HRef="stylesheet.css"/>
      <o:File HRef="tabstrip.htm"/>
      <o:File HRef="sheet1.htm"/>
      <xsl:for-each select="/ROOT/SESSION/QUESTIONS/question">
        <o:File HRef="sheet{1 + position()}.htm"/>
        <xsl:for-each select="@file[. != ''] | @cFile[. != '']">
          <o:File>
            <xsl:attribute name="HRef"><xsl:call-template name="url"><xsl:with-param name="path" select="."/></xsl:call-template></xsl:attribute>
          </o:File>
        </xsl:for-each>
      </xsl:for-each>
      <o:File HRef="filelist.xml"/>
    </xml>
  </xsl:template>
</xsl:stylesheet>
