<?xml version="1.0" encoding="UTF-8"?>
<!-- The summary sheet: session figures, one column per question, one row per
     student. Formula cells cache the values they compute, for readers that
     do not recalculate. -->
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
  <xsl:variable name="questions" select="/ROOT/SESSION/QUESTIONS/question"/>
  <xsl:variable name="students" select="/ROOT/SESSION/STUDENTS/student"/>
  <xsl:variable name="cols" select="/ROOT/SESSION/TITLE/Hdr/col"/>
  <xsl:variable name="Q" select="count($questions)"/>
  <xsl:variable name="S" select="count($students)"/>
  <xsl:variable name="spans" select="concat('1:', 7 + $Q)"/>
  <xsl:variable name="lastColumn">
    <xsl:call-template name="L"><xsl:with-param name="k" select="6 + $Q"/></xsl:call-template>
  </xsl:variable>
  <xsl:variable name="attribs">
    <xsl:choose>
      <xsl:when test="$cols"><xsl:for-each select="$cols[position() &lt;= 3]"><a><xsl:value-of select="@attrib"/></a></xsl:for-each></xsl:when>
      <xsl:otherwise><a>@name</a><a>@StudentId</a><a>@RemoteId</a></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>

  <xsl:template name="num">
    <xsl:param name="value"/>
    <xsl:variable name="n"><xsl:call-template name="numberText"><xsl:with-param name="value" select="$value"/></xsl:call-template></xsl:variable>
    <xsl:choose>
      <xsl:when test="string(number($n)) = 'NaN'">0</xsl:when>
      <xsl:otherwise><xsl:value-of select="number($n)"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="ratio">
    <xsl:param name="over"/>
    <xsl:param name="under"/>
    <xsl:choose>
      <xsl:when test="$under = 0">0</xsl:when>
      <xsl:otherwise><xsl:value-of select="$over div $under"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The question name as the header cells show it. -->
  <xsl:template name="shownName">
    <xsl:param name="name"/>
    <xsl:choose>
      <xsl:when test="string-length($name) &gt; 254"><xsl:value-of select="concat(substring($name, 1, 254), '...')"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$name"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The numeric scores of one question, one n element each. -->
  <xsl:template name="scores">
    <xsl:param name="id"/>
    <xsl:for-each select="$students">
      <xsl:variable name="v"><xsl:call-template name="numberText"><xsl:with-param name="value" select="qr/q[@id = $id][1]/@score"/></xsl:call-template></xsl:variable>
      <xsl:if test="string(number($v)) != 'NaN'"><n><xsl:value-of select="number($v)"/></n></xsl:if>
    </xsl:for-each>
  </xsl:template>

  <xsl:template name="questionNames">
    <xsl:param name="row"/>
    <xsl:for-each select="$questions">
      <xsl:call-template name="text">
        <xsl:with-param name="ref"><xsl:call-template name="L"><xsl:with-param name="k" select="6 + position()"/></xsl:call-template><xsl:value-of select="$row"/></xsl:with-param>
        <xsl:with-param name="s" select="38"/>
        <xsl:with-param name="value"><xsl:call-template name="shownName"><xsl:with-param name="name" select="@name"/></xsl:call-template></xsl:with-param>
      </xsl:call-template>
    </xsl:for-each>
  </xsl:template>

  <xsl:template name="labelRow">
    <xsl:param name="row"/>
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <row r="{$row}" spans="1:9" ht="16" customHeight="1">
      <xsl:if test="$label != ''">
        <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('A', $row)"/><xsl:with-param name="s" select="20"/><xsl:with-param name="value" select="$label"/></xsl:call-template>
        <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('B', $row)"/><xsl:with-param name="s" select="59"/><xsl:with-param name="value" select="$value"/></xsl:call-template>
      </xsl:if>
      <xsl:choose>
        <xsl:when test="$row = 5"><xsl:call-template name="legendHeader"><xsl:with-param name="row" select="$row"/></xsl:call-template></xsl:when>
        <xsl:when test="$row = 6"><xsl:call-template name="legendLine"><xsl:with-param name="row" select="$row"/><xsl:with-param name="value" select="'(NR) = No response'"/></xsl:call-template></xsl:when>
        <xsl:when test="$row = 7"><xsl:call-template name="legendLine"><xsl:with-param name="row" select="$row"/><xsl:with-param name="value" select="'AP = Anonymous Polling'"/></xsl:call-template></xsl:when>
        <xsl:when test="$row = 8"><xsl:call-template name="legendLine"><xsl:with-param name="row" select="$row"/><xsl:with-param name="value" select="'Average % = Based only on students who responded to this question'"/></xsl:call-template></xsl:when>
        <xsl:when test="$row = 9"><xsl:call-template name="legendLine"><xsl:with-param name="row" select="$row"/></xsl:call-template></xsl:when>
        <xsl:when test="$row = 10"><xsl:call-template name="legendLine"><xsl:with-param name="row" select="$row"/><xsl:with-param name="value" select="'Color coding applies if a correct answer is selected'"/><xsl:with-param name="s" select="33"/></xsl:call-template></xsl:when>
        <xsl:when test="$row = 11"><xsl:call-template name="legendRed"><xsl:with-param name="row" select="$row"/></xsl:call-template></xsl:when>
        <xsl:otherwise><xsl:call-template name="legendClose"><xsl:with-param name="row" select="$row"/></xsl:call-template></xsl:otherwise>
      </xsl:choose>
    </row>
  </xsl:template>

  <!-- Rows 19 to 21: a label, dashes under the session scores, a figure per question. -->
  <xsl:template name="figureRow">
    <xsl:param name="row"/>
    <xsl:param name="label"/>
    <xsl:param name="labelStyle"/>
    <row r="{$row}" spans="{$spans}" ht="13" customHeight="1">
      <c r="A{$row}" s="7"/><c r="B{$row}" s="7"/>
      <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('C', $row)"/><xsl:with-param name="s" select="$labelStyle"/><xsl:with-param name="value" select="$label"/></xsl:call-template>
      <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('D', $row)"/><xsl:with-param name="s" select="44"/><xsl:with-param name="value" select="'-'"/></xsl:call-template>
      <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('E', $row)"/><xsl:with-param name="s" select="45"/><xsl:with-param name="value" select="'-'"/></xsl:call-template>
      <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('F', $row)"/><xsl:with-param name="s" select="45"/><xsl:with-param name="value" select="'-'"/></xsl:call-template>
      <xsl:for-each select="$questions">
        <xsl:variable name="ref"><xsl:call-template name="L"><xsl:with-param name="k" select="6 + position()"/></xsl:call-template><xsl:value-of select="$row"/></xsl:variable>
        <xsl:choose>
          <xsl:when test="$row = 19"><xsl:call-template name="number"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="46"/><xsl:with-param name="value" select="@tresp"/></xsl:call-template></xsl:when>
          <xsl:when test="$row = 20"><xsl:call-template name="text"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="49"/><xsl:with-param name="value" select="@strtTime"/></xsl:call-template></xsl:when>
          <xsl:otherwise><xsl:call-template name="text"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="50"/><xsl:with-param name="value" select="@stopTime"/></xsl:call-template></xsl:otherwise>
        </xsl:choose>
      </xsl:for-each>
    </row>
  </xsl:template>

  <xsl:template name="identifier">
    <xsl:param name="attrib"/>
    <xsl:choose>
      <xsl:when test="$attrib = '@name'"><xsl:value-of select="@name"/></xsl:when>
      <xsl:when test="$attrib = '@StudentId'"><xsl:value-of select="@StudentId"/></xsl:when>
      <xsl:when test="$attrib = '@RemoteId'"><xsl:value-of select="@RemoteId"/></xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="/">
    <xsl:variable name="perf"><xsl:call-template name="num"><xsl:with-param name="value" select="$session/@perf"/></xsl:call-template></xsl:variable>
    <xsl:variable name="part"><xsl:call-template name="num"><xsl:with-param name="value" select="$session/@part"/></xsl:call-template></xsl:variable>
    <xsl:variable name="avgPerf"><xsl:call-template name="num"><xsl:with-param name="value" select="$session/@avgPerf"/></xsl:call-template></xsl:variable>
    <xsl:variable name="avgPart"><xsl:call-template name="num"><xsl:with-param name="value" select="$session/@avgPart"/></xsl:call-template></xsl:variable>
    <xsl:variable name="d22" select="$perf + $part"/>
    <xsl:variable name="d23" select="round(($avgPerf + $avgPart) * 100) div 100"/>
    <worksheet mc:Ignorable="x14ac">
      <sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>
      <sheetFormatPr baseColWidth="10" defaultColWidth="8.83203125" defaultRowHeight="12" x14ac:dyDescent="0"/>
      <cols>
        <col min="1" max="1" width="40.33203125" customWidth="1"/>
        <col min="2" max="2" width="15.83203125" bestFit="1" customWidth="1"/>
        <col min="3" max="3" width="22.6640625" customWidth="1"/>
        <col min="4" max="6" width="10.83203125" customWidth="1"/>
        <col min="7" max="7" width="23.83203125" customWidth="1"/>
        <col min="8" max="9" width="20.5" bestFit="1" customWidth="1"/>
        <col min="10" max="15" width="16.33203125" customWidth="1"/>
        <col min="16" max="56" width="18" customWidth="1"/>
      </cols>
      <sheetData>
        <row r="1" spans="1:9" ht="20" customHeight="1">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A1'"/><xsl:with-param name="s" select="1"/><xsl:with-param name="value" select="concat($session/TITLE/@NAME, ' - Summary')"/></xsl:call-template>
        </row>
        <row r="2" spans="1:9" ht="16" customHeight="1">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A2'"/><xsl:with-param name="s" select="6"/><xsl:with-param name="value" select="$session/TITLE/SESSION"/></xsl:call-template>
        </row>
        <row r="3" spans="1:9" ht="16" customHeight="1">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A3'"/><xsl:with-param name="s" select="22"/><xsl:with-param name="value" select="$session/TITLE/sdate"/></xsl:call-template>
        </row>
        <xsl:call-template name="labelRow"><xsl:with-param name="row" select="5"/><xsl:with-param name="label" select="'Number of Students in Course'"/><xsl:with-param name="value" select="$session/@cCount"/></xsl:call-template>
        <xsl:call-template name="labelRow"><xsl:with-param name="row" select="6"/><xsl:with-param name="label" select="'Number of Students in Session'"/><xsl:with-param name="value" select="$session/@sCount"/></xsl:call-template>
        <xsl:call-template name="labelRow"><xsl:with-param name="row" select="7"/><xsl:with-param name="label" select="'Total Questions'"/><xsl:with-param name="value" select="$session/@qcnt"/></xsl:call-template>
        <xsl:call-template name="labelRow"><xsl:with-param name="row" select="8"/><xsl:with-param name="label" select="'Questions Deleted'"/><xsl:with-param name="value" select="$session/@qdcnt"/></xsl:call-template>
        <xsl:call-template name="labelRow"><xsl:with-param name="row" select="9"/></xsl:call-template>
        <xsl:call-template name="labelRow"><xsl:with-param name="row" select="10"/></xsl:call-template>
        <xsl:call-template name="labelRow"><xsl:with-param name="row" select="11"/></xsl:call-template>
        <xsl:call-template name="labelRow"><xsl:with-param name="row" select="12"/></xsl:call-template>
        <row r="14" spans="1:9" ht="20" customHeight="1"/>
        <row r="15" spans="1:9" ht="18" customHeight="1"/>
        <row r="16" spans="1:9" ht="18" customHeight="1"/>

        <row r="17" spans="{$spans}" s="4" customFormat="1" ht="16" customHeight="1">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'D17'"/><xsl:with-param name="s" select="65"/><xsl:with-param name="value" select="'Session Scores'"/></xsl:call-template>
          <c r="E17" s="66"/><c r="F17" s="67"/>
          <xsl:for-each select="$questions">
            <xsl:variable name="ref"><xsl:call-template name="L"><xsl:with-param name="k" select="6 + position()"/></xsl:call-template>17</xsl:variable>
            <xsl:choose>
              <xsl:when test="position() = 1"><xsl:call-template name="text"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="65"/><xsl:with-param name="value" select="'Question Results'"/></xsl:call-template></xsl:when>
              <xsl:when test="position() = last()"><c r="{$ref}" s="67"/></xsl:when>
              <xsl:otherwise><c r="{$ref}" s="66"/></xsl:otherwise>
            </xsl:choose>
          </xsl:for-each>
        </row>
        <row r="18" spans="{$spans}" s="8" customFormat="1" ht="16" customHeight="1">
          <c r="A18" s="47"/><c r="B18" s="47"/><c r="C18" s="47"/>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'D18'"/><xsl:with-param name="s" select="12"/><xsl:with-param name="value" select="'Total'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'E18'"/><xsl:with-param name="s" select="13"/><xsl:with-param name="value" select="'Perform'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'F18'"/><xsl:with-param name="s" select="14"/><xsl:with-param name="value" select="'Partic'"/></xsl:call-template>
          <xsl:call-template name="questionNames"><xsl:with-param name="row" select="18"/></xsl:call-template>
        </row>
        <xsl:call-template name="figureRow"><xsl:with-param name="row" select="19"/><xsl:with-param name="label" select="'Number of Responses'"/><xsl:with-param name="labelStyle" select="7"/></xsl:call-template>
        <xsl:call-template name="figureRow"><xsl:with-param name="row" select="20"/><xsl:with-param name="label" select="'Start Time'"/><xsl:with-param name="labelStyle" select="48"/></xsl:call-template>
        <xsl:call-template name="figureRow"><xsl:with-param name="row" select="21"/><xsl:with-param name="label" select="'Stop Time'"/><xsl:with-param name="labelStyle" select="48"/></xsl:call-template>

        <row r="22" spans="{$spans}" s="2" customFormat="1" ht="13" customHeight="1">
          <c r="A22" s="7"/><c r="B22" s="7"/>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'C22'"/><xsl:with-param name="s" select="7"/><xsl:with-param name="value" select="'Possible Points'"/></xsl:call-template>
          <xsl:call-template name="formula"><xsl:with-param name="ref" select="'D22'"/><xsl:with-param name="s" select="44"/><xsl:with-param name="f" select="'SUM(E22:F22)'"/><xsl:with-param name="cached" select="$d22"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="'E22'"/><xsl:with-param name="s" select="45"/><xsl:with-param name="value" select="$session/@perf"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="'F22'"/><xsl:with-param name="s" select="45"/><xsl:with-param name="value" select="$session/@part"/></xsl:call-template>
          <xsl:for-each select="$questions">
            <xsl:call-template name="number">
              <xsl:with-param name="ref"><xsl:call-template name="L"><xsl:with-param name="k" select="6 + position()"/></xsl:call-template>22</xsl:with-param>
              <xsl:with-param name="s" select="46"/>
              <xsl:with-param name="value" select="@possiblePoints"/>
            </xsl:call-template>
          </xsl:for-each>
        </row>
        <row r="23" spans="{$spans}" s="2" customFormat="1" ht="13" customHeight="1">
          <c r="A23" s="7"/><c r="B23" s="7"/>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'C23'"/><xsl:with-param name="s" select="10"/><xsl:with-param name="value" select="'Average Points'"/></xsl:call-template>
          <xsl:call-template name="formula"><xsl:with-param name="ref" select="'D23'"/><xsl:with-param name="s" select="44"/><xsl:with-param name="f" select="'ROUND(SUM(E23:F23),2)'"/><xsl:with-param name="cached" select="$d23"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="'E23'"/><xsl:with-param name="s" select="45"/><xsl:with-param name="value" select="$session/@avgPerf"/></xsl:call-template>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="'F23'"/><xsl:with-param name="s" select="45"/><xsl:with-param name="value" select="$session/@avgPart"/></xsl:call-template>
          <xsl:for-each select="$questions">
            <xsl:variable name="c"><xsl:call-template name="L"><xsl:with-param name="k" select="6 + position()"/></xsl:call-template></xsl:variable>
            <xsl:choose>
              <xsl:when test="$S = 0">
                <xsl:call-template name="number"><xsl:with-param name="ref" select="concat($c, 23)"/><xsl:with-param name="s" select="46"/><xsl:with-param name="value" select="@AveragePoints"/></xsl:call-template>
              </xsl:when>
              <xsl:otherwise>
                <xsl:variable name="scores"><xsl:call-template name="scores"><xsl:with-param name="id" select="@id"/></xsl:call-template></xsl:variable>
                <xsl:variable name="n" select="exsl:node-set($scores)/*"/>
                <xsl:variable name="cached">
                  <xsl:choose>
                    <xsl:when test="sum($n) = 0">0</xsl:when>
                    <xsl:otherwise><xsl:value-of select="round(sum($n) div count($n) * 100) div 100"/></xsl:otherwise>
                  </xsl:choose>
                </xsl:variable>
                <xsl:variable name="range" select="concat($c, '26:', $c, 25 + $S)"/>
                <xsl:call-template name="formula">
                  <xsl:with-param name="ref" select="concat($c, 23)"/>
                  <xsl:with-param name="s" select="46"/>
                  <xsl:with-param name="f" select="concat('IF(SUM(', $range, ')=0, 0, ROUND(AVERAGE(', $range, '),2))')"/>
                  <xsl:with-param name="cached" select="$cached"/>
                </xsl:call-template>
              </xsl:otherwise>
            </xsl:choose>
          </xsl:for-each>
        </row>
        <row r="24" spans="{$spans}" s="5" customFormat="1" ht="13" customHeight="1">
          <c r="A24" s="7"/><c r="B24" s="7"/>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'C24'"/><xsl:with-param name="s" select="10"/><xsl:with-param name="value" select="'Average %'"/></xsl:call-template>
          <xsl:call-template name="formula"><xsl:with-param name="ref" select="'D24'"/><xsl:with-param name="s" select="51"/><xsl:with-param name="f" select="'IF(D22=0, 0, D23/D22)'"/>
            <xsl:with-param name="cached"><xsl:call-template name="ratio"><xsl:with-param name="over" select="$d23"/><xsl:with-param name="under" select="$d22"/></xsl:call-template></xsl:with-param></xsl:call-template>
          <xsl:call-template name="formula"><xsl:with-param name="ref" select="'E24'"/><xsl:with-param name="s" select="52"/><xsl:with-param name="f" select="'IF(E22=0, 0, E23/E22)'"/>
            <xsl:with-param name="cached"><xsl:call-template name="ratio"><xsl:with-param name="over" select="$avgPerf"/><xsl:with-param name="under" select="$perf"/></xsl:call-template></xsl:with-param></xsl:call-template>
          <xsl:call-template name="formula"><xsl:with-param name="ref" select="'F24'"/><xsl:with-param name="s" select="52"/><xsl:with-param name="f" select="'IF(F22=0, 0, F23/F22)'"/>
            <xsl:with-param name="cached"><xsl:call-template name="ratio"><xsl:with-param name="over" select="$avgPart"/><xsl:with-param name="under" select="$part"/></xsl:call-template></xsl:with-param></xsl:call-template>
          <xsl:for-each select="$questions">
            <xsl:variable name="c"><xsl:call-template name="L"><xsl:with-param name="k" select="6 + position()"/></xsl:call-template></xsl:variable>
            <xsl:variable name="possible"><xsl:call-template name="num"><xsl:with-param name="value" select="@possiblePoints"/></xsl:call-template></xsl:variable>
            <xsl:variable name="average">
              <xsl:choose>
                <xsl:when test="$S = 0"><xsl:call-template name="num"><xsl:with-param name="value" select="@AveragePoints"/></xsl:call-template></xsl:when>
                <xsl:otherwise>
                  <xsl:variable name="scores"><xsl:call-template name="scores"><xsl:with-param name="id" select="@id"/></xsl:call-template></xsl:variable>
                  <xsl:variable name="n" select="exsl:node-set($scores)/*"/>
                  <xsl:choose>
                    <xsl:when test="sum($n) = 0">0</xsl:when>
                    <xsl:otherwise><xsl:value-of select="round(sum($n) div count($n) * 100) div 100"/></xsl:otherwise>
                  </xsl:choose>
                </xsl:otherwise>
              </xsl:choose>
            </xsl:variable>
            <xsl:call-template name="formula">
              <xsl:with-param name="ref" select="concat($c, 24)"/>
              <xsl:with-param name="s" select="52"/>
              <xsl:with-param name="f" select="concat('IF(', $c, '22=0, 0, ', $c, '23/', $c, '22) ')"/>
              <xsl:with-param name="cached"><xsl:call-template name="ratio"><xsl:with-param name="over" select="number($average)"/><xsl:with-param name="under" select="number($possible)"/></xsl:call-template></xsl:with-param>
            </xsl:call-template>
          </xsl:for-each>
        </row>

        <xsl:if test="$S &gt; 0">
          <row r="25" spans="{$spans}" s="25" customFormat="1" ht="16" customHeight="1">
            <xsl:choose>
              <xsl:when test="$cols">
                <xsl:for-each select="$cols[position() &lt;= 3]">
                  <xsl:call-template name="text"><xsl:with-param name="ref" select="concat(substring('ABC', position(), 1), 25)"/><xsl:with-param name="s" select="11"/><xsl:with-param name="value" select="@n"/></xsl:call-template>
                </xsl:for-each>
              </xsl:when>
              <xsl:otherwise>
                <xsl:call-template name="text"><xsl:with-param name="ref" select="'A25'"/><xsl:with-param name="s" select="11"/><xsl:with-param name="value" select="'Name'"/></xsl:call-template>
                <xsl:call-template name="text"><xsl:with-param name="ref" select="'B25'"/><xsl:with-param name="s" select="11"/><xsl:with-param name="value" select="'Student ID'"/></xsl:call-template>
                <xsl:call-template name="text"><xsl:with-param name="ref" select="'C25'"/><xsl:with-param name="s" select="11"/><xsl:with-param name="value" select="'Remote or Zu ID'"/></xsl:call-template>
              </xsl:otherwise>
            </xsl:choose>
            <xsl:call-template name="text"><xsl:with-param name="ref" select="'D25'"/><xsl:with-param name="s" select="12"/><xsl:with-param name="value" select="'Total'"/></xsl:call-template>
            <xsl:call-template name="text"><xsl:with-param name="ref" select="'E25'"/><xsl:with-param name="s" select="13"/><xsl:with-param name="value" select="'Perform'"/></xsl:call-template>
            <xsl:call-template name="text"><xsl:with-param name="ref" select="'F25'"/><xsl:with-param name="s" select="14"/><xsl:with-param name="value" select="'Partic'"/></xsl:call-template>
            <xsl:call-template name="questionNames"><xsl:with-param name="row" select="25"/></xsl:call-template>
          </row>
          <xsl:for-each select="$students">
            <xsl:call-template name="studentRow"><xsl:with-param name="r" select="25 + position()"/></xsl:call-template>
          </xsl:for-each>
        </xsl:if>
      </sheetData>
      <sheetProtection selectLockedCells="1" selectUnlockedCells="1"/>
      <!-- No one-cell merge: readers repair it as damage. -->
      <mergeCells count="{1 + ($Q &gt; 1)}">
        <mergeCell ref="D17:F17"/>
        <xsl:if test="$Q &gt; 1"><mergeCell ref="G17:{$lastColumn}17"/></xsl:if>
      </mergeCells>
      <xsl:if test="$Q &gt; 0">
        <hyperlinks>
          <xsl:for-each select="$questions">
            <xsl:variable name="c"><xsl:call-template name="L"><xsl:with-param name="k" select="6 + position()"/></xsl:call-template></xsl:variable>
            <xsl:variable name="location"><xsl:call-template name="sheetReference"><xsl:with-param name="name" select="@sheet"/></xsl:call-template></xsl:variable>
            <hyperlink ref="{$c}18" location="{$location}" display="{substring(@name, 1, 254)}"/>
            <hyperlink ref="{$c}25" location="{$location}" display="{substring(@name, 1, 254)}"/>
          </xsl:for-each>
        </hyperlinks>
      </xsl:if>
      <xsl:call-template name="tail"/>
      <ignoredErrors><ignoredError sqref="I32:K32 I31:J31" formulaRange="1"/></ignoredErrors>
      <xsl:call-template name="extensions"/>
    </worksheet>
  </xsl:template>

  <!-- 'name'!A1 with every quote of the name doubled. -->
  <xsl:template name="sheetReference">
    <xsl:param name="name"/>
    <xsl:text>'</xsl:text>
    <xsl:call-template name="doubled"><xsl:with-param name="text" select="$name"/><xsl:with-param name="mark" select="&quot;'&quot;"/></xsl:call-template>
    <xsl:text>'!A1</xsl:text>
  </xsl:template>

  <xsl:template name="studentRow">
    <xsl:param name="r"/>
    <xsl:variable name="student" select="."/>
    <xsl:variable name="placed">
      <xsl:for-each select="$questions">
        <xsl:variable name="v"><xsl:call-template name="numberText"><xsl:with-param name="value" select="$student/qr/q[@id = current()/@id][1]/@score"/></xsl:call-template></xsl:variable>
        <xsl:if test="string(number($v)) != 'NaN'"><n><xsl:value-of select="number($v)"/></n></xsl:if>
      </xsl:for-each>
    </xsl:variable>
    <xsl:variable name="summed" select="sum(exsl:node-set($placed)/*)"/>
    <xsl:variable name="given"><xsl:call-template name="num"><xsl:with-param name="value" select="@Perform"/></xsl:call-template></xsl:variable>
    <!-- A row whose Perform falls short of its answers' sum met the
         session's cap: the cell keeps to it when recalculated. -->
    <xsl:variable name="capped" select="string(@Perform) != '' and $given + 0.005 &lt; $summed"/>
    <xsl:variable name="perform">
      <xsl:choose>
        <xsl:when test="$capped"><xsl:value-of select="$given"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="$summed"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="partic"><xsl:call-template name="num"><xsl:with-param name="value" select="@Partic"/></xsl:call-template></xsl:variable>
    <row r="{$r}" spans="{$spans}" ht="16" customHeight="1">
      <xsl:for-each select="exsl:node-set($attribs)/*">
        <xsl:variable name="attrib" select="string(.)"/>
        <xsl:variable name="value"><xsl:for-each select="$student"><xsl:call-template name="identifier"><xsl:with-param name="attrib" select="$attrib"/></xsl:call-template></xsl:for-each></xsl:variable>
        <xsl:call-template name="text">
          <xsl:with-param name="ref" select="concat(substring('ABC', position(), 1), $r)"/>
          <xsl:with-param name="s" select="substring('395339', 2 * position() - 1, 2)"/>
          <xsl:with-param name="value" select="$value"/>
        </xsl:call-template>
      </xsl:for-each>
      <xsl:call-template name="formula"><xsl:with-param name="ref" select="concat('D', $r)"/><xsl:with-param name="s" select="54"/><xsl:with-param name="f" select="concat('SUM(E', $r, ':F', $r, ')')"/><xsl:with-param name="cached" select="$perform + $partic"/></xsl:call-template>
      <xsl:choose>
        <xsl:when test="$Q &gt; 0">
          <xsl:call-template name="formula"><xsl:with-param name="ref" select="concat('E', $r)"/><xsl:with-param name="s" select="55"/><xsl:with-param name="f" select="concat(substring('MIN(', 1, 4 * $capped), 'SUM(G', $r, ':', $lastColumn, $r, ')', substring(concat(',', $given, ')'), 1, 32 * $capped))"/><xsl:with-param name="cached" select="$perform"/></xsl:call-template>
        </xsl:when>
        <!-- Without question columns SUM(G:F) would count Partic as well. -->
        <xsl:otherwise>
          <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('E', $r)"/><xsl:with-param name="s" select="55"/><xsl:with-param name="value" select="0"/></xsl:call-template>
        </xsl:otherwise>
      </xsl:choose>
      <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('F', $r)"/><xsl:with-param name="s" select="55"/><xsl:with-param name="value" select="@Partic"/></xsl:call-template>
      <xsl:for-each select="$questions">
        <xsl:variable name="q" select="$student/qr/q[@id = current()/@id][1]"/>
        <xsl:if test="$q">
          <xsl:variable name="ref"><xsl:call-template name="L"><xsl:with-param name="k" select="6 + position()"/></xsl:call-template><xsl:value-of select="$r"/></xsl:variable>
          <xsl:variable name="marked" select="string(@CorrectAnswer) != ''"/>
          <xsl:choose>
            <xsl:when test="$q/@score = '(NR)'">
              <xsl:call-template name="text"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="55 + $marked"/><xsl:with-param name="value" select="'(NR)'"/></xsl:call-template>
            </xsl:when>
            <xsl:otherwise>
              <xsl:call-template name="number"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="55 + ($marked and $q/@icr = '0')"/><xsl:with-param name="value" select="$q/@score"/></xsl:call-template>
            </xsl:otherwise>
          </xsl:choose>
        </xsl:if>
      </xsl:for-each>
    </row>
  </xsl:template>
</xsl:stylesheet>
