<?xml version="1.0" encoding="UTF-8"?>
<!-- The sessions of the course, one row each, a course total and a course
     average. A session whose summary was made in the same run links to it. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
                xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
                xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"
                xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac">
  <xsl:include href="cells.xsl"/>
  <xsl:output method="xml" encoding="UTF-8" standalone="yes" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>

  <xsl:variable name="course" select="/Root/Course"/>
  <xsl:variable name="sessions" select="$course/Sessions/Session"/>
  <xsl:variable name="N" select="count($sessions)"/>

  <!-- A formula's string: in double quotes, each one inside doubled. -->
  <xsl:template name="formulaString">
    <xsl:param name="text"/>
    <xsl:text>"</xsl:text>
    <xsl:call-template name="doubled"><xsl:with-param name="text" select="$text"/><xsl:with-param name="mark" select="'&quot;'"/></xsl:call-template>
    <xsl:text>"</xsl:text>
  </xsl:template>

  <xsl:template name="sessionRow">
    <xsl:param name="r"/>
    <xsl:variable name="name" select="string(nSSN)"/>
    <row r="{$r}" spans="1:7" ht="16">
      <c r="A{$r}" s="32" t="str">
        <xsl:if test="string(fExcel) != ''">
          <f>
            <xsl:text>HYPERLINK(</xsl:text>
            <xsl:call-template name="formulaString"><xsl:with-param name="text" select="string(fExcel)"/></xsl:call-template>
            <xsl:text>,</xsl:text>
            <xsl:call-template name="formulaString"><xsl:with-param name="text" select="$name"/></xsl:call-template>
            <xsl:text>)</xsl:text>
          </f>
        </xsl:if>
        <v><xsl:value-of select="$name"/></v>
      </c>
      <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('B', $r)"/><xsl:with-param name="s" select="23"/><xsl:with-param name="value" select="cDT"/></xsl:call-template>
      <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('C', $r)"/><xsl:with-param name="s" select="25"/><xsl:with-param name="value" select="nStud"/></xsl:call-template>
      <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('D', $r)"/><xsl:with-param name="s" select="27"/><xsl:with-param name="value" select="nQst"/></xsl:call-template>
      <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('E', $r)"/><xsl:with-param name="s" select="35"/><xsl:with-param name="value" select="pp"/></xsl:call-template>
      <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('F', $r)"/><xsl:with-param name="s" select="26"/><xsl:with-param name="value" select="avg"/></xsl:call-template>
    </row>
  </xsl:template>

  <xsl:template match="/">
    <xsl:variable name="total" select="12 + $N"/>
    <xsl:variable name="average" select="13 + $N"/>
    <worksheet mc:Ignorable="x14ac">
      <sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>
      <sheetFormatPr baseColWidth="10" defaultColWidth="8.83203125" defaultRowHeight="12" x14ac:dyDescent="0"/>
      <cols>
        <col min="1" max="1" width="44.5" customWidth="1"/>
        <col min="2" max="2" width="18.1640625" customWidth="1"/>
        <col min="3" max="3" width="35.1640625" customWidth="1"/>
        <col min="4" max="4" width="32.1640625" customWidth="1"/>
        <col min="5" max="5" width="21.6640625" customWidth="1"/>
        <col min="6" max="6" width="18" customWidth="1"/>
        <col min="7" max="7" width="18.83203125" customWidth="1"/>
        <col min="8" max="13" width="16.33203125" customWidth="1"/>
        <col min="14" max="54" width="18" customWidth="1"/>
      </cols>
      <sheetData>
        <row r="1" spans="1:7" s="2" customFormat="1" ht="20">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A1'"/><xsl:with-param name="s" select="1"/><xsl:with-param name="value" select="'Overall Summary Report'"/></xsl:call-template>
        </row>
        <row r="2" spans="1:7" s="2" customFormat="1" ht="16">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A2'"/><xsl:with-param name="s" select="7"/><xsl:with-param name="value" select="$course/@name"/></xsl:call-template>
        </row>
        <row r="3" spans="1:7" s="2" customFormat="1" ht="16">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A3'"/><xsl:with-param name="s" select="6"/><xsl:with-param name="value" select="$course/Report/genDT"/></xsl:call-template>
        </row>
        <row r="4" spans="1:7" s="3" customFormat="1" ht="16"/>
        <row r="5" spans="1:7" s="3" customFormat="1" ht="16">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A5'"/><xsl:with-param name="s" select="21"/><xsl:with-param name="value" select="'Number of Sessions'"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="'B5'"/><xsl:with-param name="s" select="22"/><xsl:with-param name="value" select="$course/Sessions/@nSSN"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'D5'"/><xsl:with-param name="s" select="18"/><xsl:with-param name="value" select="'Legend'"/></xsl:call-template>
          <c r="E5" s="19"/><c r="F5" s="19"/><c r="G5" s="20"/>
        </row>
        <row r="6" spans="1:7" s="3" customFormat="1" ht="16">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A6'"/><xsl:with-param name="s" select="21"/><xsl:with-param name="value" select="'Number of Students in Class'"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="'B6'"/><xsl:with-param name="s" select="22"/><xsl:with-param name="value" select="$course/@nStud"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'D6'"/><xsl:with-param name="s" select="12"/><xsl:with-param name="value" select="'Session Average = Based only on students who responded in that session'"/></xsl:call-template>
          <c r="E6" s="13"/><c r="F6" s="13"/><c r="G6" s="14"/>
        </row>
        <row r="7" spans="1:7" s="3" customFormat="1" ht="16">
          <c r="D7" s="12"/><c r="E7" s="13"/><c r="F7" s="13"/><c r="G7" s="14"/>
        </row>
        <row r="8" spans="1:7" s="3" customFormat="1" ht="16">
          <c r="D8" s="15"/><c r="E8" s="16"/><c r="F8" s="16"/><c r="G8" s="17"/>
        </row>
        <row r="9" spans="1:7" s="3" customFormat="1" ht="16"/>
        <row r="10" spans="1:7" s="3" customFormat="1" ht="16"/>
        <row r="11" spans="1:7" s="5" customFormat="1" ht="16">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A11'"/><xsl:with-param name="s" select="9"/><xsl:with-param name="value" select="'Name'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'B11'"/><xsl:with-param name="s" select="9"/><xsl:with-param name="value" select="'Date'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'C11'"/><xsl:with-param name="s" select="24"/><xsl:with-param name="value" select="'Number of Students in Session'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'D11'"/><xsl:with-param name="s" select="10"/><xsl:with-param name="value" select="'Number of Questions Asked'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'E11'"/><xsl:with-param name="s" select="10"/><xsl:with-param name="value" select="'Possible Points'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'F11'"/><xsl:with-param name="s" select="10"/><xsl:with-param name="value" select="'Session Average'"/></xsl:call-template>
        </row>
        <xsl:for-each select="$sessions">
          <xsl:call-template name="sessionRow"><xsl:with-param name="r" select="11 + position()"/></xsl:call-template>
        </xsl:for-each>
        <row r="{$total}" spans="1:7" ht="16">
          <c r="A{$total}" s="33"/>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('B', $total)"/><xsl:with-param name="s" select="8"/><xsl:with-param name="value" select="'Course Total'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('C', $total)"/><xsl:with-param name="s" select="11"/><xsl:with-param name="value" select="'-'"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('D', $total)"/><xsl:with-param name="s" select="11"/><xsl:with-param name="value" select="$course/@qTotal"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('E', $total)"/><xsl:with-param name="s" select="36"/><xsl:with-param name="value" select="$course/@ppTotal"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('F', $total)"/><xsl:with-param name="s" select="28"/><xsl:with-param name="value" select="'-'"/></xsl:call-template>
        </row>
        <row r="{$average}" spans="1:7" ht="13">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('B', $average)"/><xsl:with-param name="s" select="4"/><xsl:with-param name="value" select="'Course Average'"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('C', $average)"/><xsl:with-param name="s" select="34"/><xsl:with-param name="value" select="$course/@sAvg"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('D', $average)"/><xsl:with-param name="s" select="34"/><xsl:with-param name="value" select="$course/@qAvg"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('E', $average)"/><xsl:with-param name="s" select="37"/><xsl:with-param name="value" select="$course/@ppAvg"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('F', $average)"/><xsl:with-param name="s" select="38"/><xsl:with-param name="value" select="$course/@sAvgAvg"/></xsl:call-template>
        </row>
      </sheetData>
      <sheetProtection selectLockedCells="1" selectUnlockedCells="1"/>
      <xsl:call-template name="tail"/>
      <xsl:call-template name="extensions"/>
    </worksheet>
  </xsl:template>
</xsl:stylesheet>
