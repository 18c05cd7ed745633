<?xml version="1.0" encoding="UTF-8"?>
<!-- A question sheet: the question's figures, its pictures (the drawing) and
     each student's response. QN names the question: id "q" + QN. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
                xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
                xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"
                xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac"
                xmlns:exsl="http://exslt.org/common"
                exclude-result-prefixes="exsl">
  <xsl:include href="session_cells.xsl"/>
  <xsl:output method="xml" encoding="UTF-8" standalone="yes" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>

  <xsl:variable name="session" select="/ROOT/SESSION"/>
  <xsl:variable name="qn" select="concat('q', $QN)"/>
  <xsl:variable name="question" select="/ROOT/SESSION/QUESTIONS/question[@id = $qn][1]"/>
  <xsl:variable name="students" select="/ROOT/SESSION/STUDENTS/student"/>
  <xsl:variable name="marked" select="string($question/@CorrectAnswer) != ''"/>

  <xsl:template name="figure">
    <xsl:param name="row"/>
    <xsl:param name="label"/>
    <xsl:param name="labelStyle" select="20"/>
    <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('A', $row)"/><xsl:with-param name="s" select="$labelStyle"/><xsl:with-param name="value" select="$label"/></xsl:call-template>
  </xsl:template>

  <xsl:template match="/">
    <xsl:variable name="pp"><xsl:call-template name="numberText"><xsl:with-param name="value" select="$question/@pp"/></xsl:call-template></xsl:variable>
    <xsl:variable name="average"><xsl:call-template name="numberText"><xsl:with-param name="value" select="$question/@AveragePoints"/></xsl:call-template></xsl:variable>
    <worksheet mc:Ignorable="x14ac">
      <sheetViews><sheetView workbookViewId="0"><selection activeCell="A1" sqref="A1"/></sheetView></sheetViews>
      <sheetFormatPr baseColWidth="10" defaultColWidth="8.83203125" defaultRowHeight="16" x14ac:dyDescent="0"/>
      <cols>
        <col min="1" max="1" width="36.83203125" style="4" customWidth="1"/>
        <col min="2" max="2" width="25.5" style="4" customWidth="1"/>
        <col min="3" max="3" width="13.6640625" style="4" customWidth="1"/>
        <col min="4" max="8" width="14.6640625" style="4" customWidth="1"/>
        <col min="9" max="16384" width="10.83203125" style="4"/>
      </cols>
      <sheetData>
        <row r="1" ht="20" customHeight="1">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A1'"/><xsl:with-param name="s" select="1"/><xsl:with-param name="value" select="concat($session/TITLE/@NAME, ' - ', $question/@name)"/></xsl:call-template>
        </row>
        <row r="2">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A2'"/><xsl:with-param name="s" select="6"/><xsl:with-param name="value" select="$session/TITLE/SESSION"/></xsl:call-template>
        </row>
        <row r="3">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A3'"/><xsl:with-param name="s" select="22"/><xsl:with-param name="value" select="$session/TITLE/sdate"/></xsl:call-template>
        </row>
        <row r="4">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A4'"/><xsl:with-param name="s" select="6"/><xsl:with-param name="value" select="$question/@qType"/></xsl:call-template>
        </row>
        <row r="6" spans="1:9">
          <xsl:call-template name="figure"><xsl:with-param name="row" select="6"/><xsl:with-param name="label" select="'Correct Answer'"/><xsl:with-param name="labelStyle" select="18"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'B6'"/><xsl:with-param name="s" select="16"/><xsl:with-param name="value" select="$question/@CorrectAnswer"/></xsl:call-template>
          <xsl:call-template name="legendHeader"><xsl:with-param name="row" select="6"/></xsl:call-template>
        </row>
        <row r="7" spans="1:9">
          <c r="A7" s="19"/><c r="B7" s="17"/>
          <xsl:call-template name="legendLine"><xsl:with-param name="row" select="7"/><xsl:with-param name="value" select="'(NR) = No response'"/></xsl:call-template>
        </row>
        <row r="8" spans="1:9">
          <xsl:call-template name="figure"><xsl:with-param name="row" select="8"/><xsl:with-param name="label" select="'Possible Points'"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="'B8'"/><xsl:with-param name="s" select="59"/><xsl:with-param name="value" select="$question/@pp"/></xsl:call-template>
          <xsl:call-template name="legendLine"><xsl:with-param name="row" select="8"/><xsl:with-param name="value" select="'Average % = Based only on students who responded to this question'"/></xsl:call-template>
        </row>
        <row r="9" spans="1:9">
          <xsl:call-template name="figure"><xsl:with-param name="row" select="9"/><xsl:with-param name="label" select="'Average Points'"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="'B9'"/><xsl:with-param name="s" select="59"/><xsl:with-param name="value" select="$question/@AveragePoints"/></xsl:call-template>
          <xsl:call-template name="legendLine"><xsl:with-param name="row" select="9"/></xsl:call-template>
        </row>
        <row r="10" spans="1:9">
          <xsl:call-template name="figure"><xsl:with-param name="row" select="10"/><xsl:with-param name="label" select="'Average %'"/></xsl:call-template>
          <!-- Cached as B9/B8 itself: the data's AveragePercent is scaled otherwise. -->
          <xsl:call-template name="formula">
            <xsl:with-param name="ref" select="'B10'"/>
            <xsl:with-param name="s" select="58"/>
            <xsl:with-param name="f" select="'IF(B8=0, 0, B9/B8)'"/>
            <xsl:with-param name="cached">
              <xsl:choose>
                <xsl:when test="not(number($pp) != 0) or string(number($average)) = 'NaN'">0</xsl:when>
                <xsl:otherwise><xsl:value-of select="number($average) div number($pp)"/></xsl:otherwise>
              </xsl:choose>
            </xsl:with-param>
          </xsl:call-template>
          <xsl:call-template name="legendLine"><xsl:with-param name="row" select="10"/><xsl:with-param name="value" select="'Color coding applies if a correct answer is selected'"/><xsl:with-param name="s" select="33"/></xsl:call-template>
        </row>
        <row r="11" spans="1:9">
          <xsl:call-template name="figure"><xsl:with-param name="row" select="11"/><xsl:with-param name="label" select="'Total Responses'"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="'B11'"/><xsl:with-param name="s" select="21"/><xsl:with-param name="value" select="$question/@tresp"/></xsl:call-template>
          <xsl:call-template name="legendRed"><xsl:with-param name="row" select="11"/></xsl:call-template>
        </row>
        <row r="12" spans="1:9">
          <xsl:call-template name="figure"><xsl:with-param name="row" select="12"/><xsl:with-param name="label" select="'Missing Responses'"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="'B12'"/><xsl:with-param name="s" select="21"/><xsl:with-param name="value" select="$question/@mresp"/></xsl:call-template>
          <xsl:call-template name="legendClose"><xsl:with-param name="row" select="12"/></xsl:call-template>
        </row>
        <xsl:if test="$students">
          <row r="36" spans="1:2">
            <xsl:call-template name="text"><xsl:with-param name="ref" select="'A36'"/><xsl:with-param name="s" select="11"/><xsl:with-param name="value" select="'Name'"/></xsl:call-template>
            <xsl:call-template name="text"><xsl:with-param name="ref" select="'B36'"/><xsl:with-param name="s" select="15"/><xsl:with-param name="value" select="'Response'"/></xsl:call-template>
          </row>
          <xsl:for-each select="$students">
            <xsl:variable name="r" select="36 + position()"/>
            <xsl:variable name="q" select="qr/q[@id = $qn][1]"/>
            <row r="{$r}" spans="1:2">
              <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('A', $r)"/><xsl:with-param name="s" select="39"/><xsl:with-param name="value" select="@name"/></xsl:call-template>
              <xsl:call-template name="text">
                <xsl:with-param name="ref" select="concat('B', $r)"/>
                <xsl:with-param name="s" select="41 - ($marked and ($q/@Response = '(NR)' or $q/@icr = '0'))"/>
                <xsl:with-param name="value" select="string($q/@Response)"/>
              </xsl:call-template>
            </row>
          </xsl:for-each>
        </xsl:if>
      </sheetData>
      <sheetProtection selectLockedCells="1" selectUnlockedCells="1"/>
      <xsl:call-template name="tail"/>
      <drawing r:id="rId1"/>
      <xsl:call-template name="extensions"/>
    </worksheet>
  </xsl:template>
</xsl:stylesheet>
