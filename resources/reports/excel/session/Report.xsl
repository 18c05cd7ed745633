<?xml version="1.0" encoding="UTF-8"?>
<!-- Step list of the session summary workbook: fixed parts, one sheet,
     drawing and relationship part per question, the question images. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:str="http://exslt.org/strings" exclude-result-prefixes="str">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:param name="QN" select="'Q0'"/>

  <xsl:template match="/">
    <xsl:variable name="n" select="count(/ROOT/SESSION/QUESTIONS/*)"/>
    <xsl:variable name="list">
      <xsl:for-each select="/ROOT/SESSION/QUESTIONS/question">
        <xsl:value-of select="concat(@id, '.')"/>
      </xsl:for-each>
    </xsl:variable>
    <xsl:variable name="tail" select="concat(', beginwithsheet(%s), NumberOfQuestions(', $n, '), QuestionList(', $list, ')')"/>
    <xsl:text># session summary workbook&#10;</xsl:text>
    <xsl:text>root_[Content_Types].xml.xsl, Session_01data.xml, outrepaired/[Content_Types].xml&#10;</xsl:text>
    <xsl:text>root_docProps_app.xsl, Session_01data.xml, outrepaired/docProps/app.xml&#10;</xsl:text>
    <xsl:text>root_xl_workbook.xml.xsl, Session_01data.xml, outrepaired/xl/workbook.xml&#10;</xsl:text>
    <xsl:text>root_xl_worksheet_sheet1.xsl, Session_01data.xml, outrepaired/xl/worksheets/sheet1.xml&#10;</xsl:text>
    <xsl:text>root_xl_worksheets_sheetN.xml.xsl, Session_01data.xml, outrepaired/xl/worksheets/sheet%1.xml, param-QN-%1</xsl:text>
    <xsl:value-of select="str:replace($tail, '%s', '2')"/><xsl:text>&#10;</xsl:text>
    <xsl:text>root_xl__rels_workbook.xml.rels.xsl, Session_01data.xml, outrepaired/xl/_rels/workbook.xml.rels&#10;</xsl:text>
    <xsl:text>root_xl_drawings_drawingN.xml.xsl, Session_01data.xml, outrepaired/xl/drawings/drawing%1.xml, param-QN-%1</xsl:text>
    <xsl:value-of select="str:replace($tail, '%s', '1')"/><xsl:text>&#10;</xsl:text>
    <xsl:text>root_xl_drawings__rels_drawingN.xml.rels.xsl, Session_01data.xml, outrepaired/xl/drawings/_rels/drawing%1.xml.rels, param-QN-%1</xsl:text>
    <xsl:value-of select="str:replace($tail, '%s', '1')"/><xsl:text>&#10;</xsl:text>
    <xsl:text>root_xl_worksheets__rels_sheetN.xml.rels.xsl, Session_01data.xml, outrepaired/xl/worksheets/_rels/sheet%1.xml.rels, param-QN-%1</xsl:text>
    <xsl:value-of select="str:replace($tail, '%s', '2')"/><xsl:text>&#10;</xsl:text>
    <xsl:for-each select="/ROOT/SESSION/QUESTIONS/question">
      <xsl:call-template name="QUESTION_IMAGE">
        <xsl:with-param name="folder" select="'outrepaired/xl/media/'"/>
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
