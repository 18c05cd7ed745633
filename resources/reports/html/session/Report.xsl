<?xml version="1.0" encoding="UTF-8"?>
<!-- Step list of the session summary pages: the frameset, the summary page,
     one page per question, the tab strip, the style sheet, the images. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:str="http://exslt.org/strings" exclude-result-prefixes="str">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:param name="QN" select="'Q0'"/>

  <xsl:template match="/">
    <xsl:variable name="list">
      <xsl:for-each select="/ROOT/SESSION/QUESTIONS/question">
        <xsl:value-of select="concat(@id, '.')"/>
      </xsl:for-each>
    </xsl:variable>
    <xsl:text># session summary pages&#10;</xsl:text>
    <xsl:text>root_session_html_filelist.xsl, Session_01data.xml, outrepaired/_files/filelist.xml&#10;</xsl:text>
    <xsl:text>root_session_html.xsl, Session_01data.xml, outrepaired/top.htm&#10;</xsl:text>
    <xsl:text>root_session_html_sheet1.xsl, Session_01data.xml, outrepaired/_files/sheet1.htm&#10;</xsl:text>
    <xsl:value-of select="concat('root_session_html_sheetN.xsl, Session_01data.xml, outrepaired/_files/sheet%1.htm, param-QN-%1, beginwithsheet(2), NumberOfQuestions(', count(/ROOT/SESSION/QUESTIONS/*), '), QuestionList(', $list, ')&#10;')"/>
    <xsl:text>root_session_html_tabstrip.xsl, Session_01data.xml, outrepaired/_files/tabstrip.htm&#10;</xsl:text>
    <xsl:text>COPY_CMD css. copy (stylesheet.css) to (outrepaired/_files/stylesheet.css)&#10;</xsl:text>
    <xsl:for-each select="/ROOT/SESSION/QUESTIONS/question">
      <xsl:call-template name="QUESTION_IMAGE">
        <xsl:with-param name="folder" select="'outrepaired/_files/'"/>
      </xsl:call-template>
    </xsl:for-each>
  </xsl:template>
  <!-- Copy lines only for images the data names; the operands are
       percent-encoded (brackets too) so no path can end one early. -->
  <xsl:template name="QUESTION_IMAGE">
    <xsl:param name="folder"/>
    <xsl:if test="string(@file) != ''">
      <xsl:call-template name="copyLine">
        <xsl:with-param name="from" select="@desktopImage"/>
        <xsl:with-param name="to" select="concat($folder, @file)"/>
      </xsl:call-template>
    </xsl:if>
    <xsl:if test="string(@cFile) != ''">
      <xsl:call-template name="copyLine">
        <xsl:with-param name="from" select="@chartImage"/>
        <xsl:with-param name="to" select="concat($folder, @cFile)"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <xsl:template name="copyLine">
    <xsl:param name="from"/>
    <xsl:param name="to"/>
    <xsl:value-of select="concat('COPY_CMD ', @id, '. copy (')"/>
    <xsl:call-template name="encode"><xsl:with-param name="text" select="$from"/></xsl:call-template>
    <xsl:text>) to (</xsl:text>
    <xsl:call-template name="encode"><xsl:with-param name="text" select="$to"/></xsl:call-template>
    <xsl:text>)&#10;</xsl:text>
  </xsl:template>

  <xsl:template name="encode">
    <xsl:param name="text"/>
    <xsl:value-of select="str:replace(str:replace(str:encode-uri(string($text), true()), '(', '%28'), ')', '%29')"/>
  </xsl:template>
</xsl:stylesheet>
