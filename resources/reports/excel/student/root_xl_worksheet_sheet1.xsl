<?xml version="1.0" encoding="UTF-8"?>
<!-- The student list: course figures, then one row per student with the
     identifier columns the report shows, four totals and one score per
     session, then the sessions' possible points, averages and percents. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
                xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
                xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"
                xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac"
                xmlns:exsl="http://exslt.org/common"
                exclude-result-prefixes="exsl">
  <xsl:include href="cells.xsl"/>
  <xsl:output method="xml" encoding="UTF-8" standalone="yes" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>

  <xsl:variable name="course" select="/Root/Course"/>
  <xsl:variable name="totals" select="$course/OverallTotals"/>
  <xsl:variable name="cols" select="$course/Report/Hdr/col"/>
  <xsl:variable name="sessions" select="$course/Sessions/Session"/>
  <xsl:variable name="students" select="$course/Students/Student"/>
  <xsl:variable name="H" select="count($cols)"/>
  <xsl:variable name="I" select="3 - 2 * ($H = 1) - ($H = 2)"/>
  <xsl:variable name="N" select="count($sessions)"/>
  <xsl:variable name="S" select="count($students)"/>
  <!-- The sources of the identifier columns. -->
  <xsl:variable name="sources">
    <xsl:choose>
      <xsl:when test="$H = 0"><a>@name</a><a>@StudentId</a><a>@RemoteId</a></xsl:when>
      <xsl:otherwise><xsl:for-each select="$cols[position() &lt;= 3]"><a><xsl:value-of select="@attrib"/></a></xsl:for-each></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <!-- The letters of the columns the rows use: identifiers, totals, sessions. -->
  <xsl:variable name="columnList">
    <xsl:for-each select="$letters/strings/string[position() &lt;= $I + 5 + $N]"><l><xsl:value-of select="."/></l></xsl:for-each>
  </xsl:variable>
  <xsl:variable name="columns" select="exsl:node-set($columnList)/*"/>

  <xsl:template name="textOrNumber">
    <xsl:param name="ref"/>
    <xsl:param name="s"/>
    <xsl:param name="value"/>
    <xsl:choose>
      <xsl:when test="$value = 'Ab'">
        <xsl:call-template name="text"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="50"/><xsl:with-param name="value" select="$value"/></xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="number"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="$s"/><xsl:with-param name="value" select="$value"/></xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- "Number of Sessions" and the like: a label, a number, the empty band. -->
  <xsl:template name="countRow">
    <xsl:param name="row"/>
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <row r="{$row}" spans="1:13" s="2" customFormat="1" ht="16">
      <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('A', $row)"/><xsl:with-param name="s" select="23"/><xsl:with-param name="value" select="$label"/></xsl:call-template>
      <xsl:call-template name="number"><xsl:with-param name="ref" select="concat('B', $row)"/><xsl:with-param name="s" select="24"/><xsl:with-param name="value" select="$value"/></xsl:call-template>
      <c r="C{$row}" s="18"/><c r="D{$row}" s="19"/><c r="E{$row}" s="18"/><c r="F{$row}" s="19"/>
    </row>
  </xsl:template>

  <!-- Possible and average points of the course: a label, then B, D and E. -->
  <xsl:template name="overallRow">
    <xsl:param name="row"/>
    <xsl:param name="label"/>
    <xsl:param name="values"/>
    <row r="{$row}" spans="1:13" s="2" customFormat="1" ht="16">
      <xsl:call-template name="text"><xsl:with-param name="ref" select="concat('A', $row)"/><xsl:with-param name="s" select="9"/><xsl:with-param name="value" select="$label"/></xsl:call-template>
      <xsl:for-each select="exsl:node-set($values)/*">
        <xsl:variable name="column" select="substring('BDE', position(), 1)"/>
        <xsl:variable name="s" select="number(substring('600861', 2 * position() - 1, 2))"/>
        <xsl:choose>
          <xsl:when test="@number">
            <xsl:call-template name="number"><xsl:with-param name="ref" select="concat($column, $row)"/><xsl:with-param name="s" select="$s"/><xsl:with-param name="value" select="string(.)"/></xsl:call-template>
          </xsl:when>
          <xsl:otherwise>
            <xsl:call-template name="text"><xsl:with-param name="ref" select="concat($column, $row)"/><xsl:with-param name="s" select="$s"/><xsl:with-param name="value" select="string(.)"/></xsl:call-template>
          </xsl:otherwise>
        </xsl:choose>
        <xsl:if test="position() != 2"><c r="{substring('C F', position(), 1)}{$row}" s="{$s}"/></xsl:if>
      </xsl:for-each>
    </row>
  </xsl:template>

  <!-- A closing row: the label in column I with empty cells before it, a
       dash, the course's three figures and one figure per session. -->
  <xsl:template name="closingRow">
    <xsl:param name="row"/>
    <xsl:param name="label"/>
    <xsl:param name="labelStyle"/>
    <xsl:param name="secondEmpty"/>
    <xsl:param name="dashStyle"/>
    <xsl:param name="figures"/>
    <xsl:param name="figureStyles"/>
    <xsl:param name="asNumbers"/>
    <xsl:param name="attribute"/>
    <xsl:param name="sessionStyle"/>
    <row r="{$row}" spans="1:13" ht="16">
      <xsl:if test="$I &gt;= 2"><c r="A{$row}" s="37"/></xsl:if>
      <xsl:if test="$I = 3"><c r="B{$row}" s="{$secondEmpty}"/></xsl:if>
      <xsl:call-template name="text"><xsl:with-param name="ref" select="concat($columns[$I], $row)"/><xsl:with-param name="s" select="$labelStyle"/><xsl:with-param name="value" select="$label"/></xsl:call-template>
      <xsl:call-template name="text"><xsl:with-param name="ref" select="concat($columns[$I + 1], $row)"/><xsl:with-param name="s" select="$dashStyle"/><xsl:with-param name="value" select="'-'"/></xsl:call-template>
      <xsl:for-each select="exsl:node-set($figures)/*">
        <xsl:variable name="k" select="position()"/>
        <xsl:variable name="ref" select="concat($columns[$I + 1 + $k], $row)"/>
        <xsl:variable name="s" select="substring($figureStyles, 2 * position() - 1, 2)"/>
        <xsl:choose>
          <xsl:when test="$asNumbers"><xsl:call-template name="number"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="$s"/><xsl:with-param name="value" select="string(.)"/></xsl:call-template></xsl:when>
          <xsl:otherwise><xsl:call-template name="text"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="$s"/><xsl:with-param name="value" select="string(.)"/></xsl:call-template></xsl:otherwise>
        </xsl:choose>
      </xsl:for-each>
      <xsl:for-each select="$sessions">
        <xsl:variable name="k" select="position()"/>
        <xsl:variable name="ref" select="concat($columns[$I + 4 + $k], $row)"/>
        <xsl:variable name="value" select="string(@*[name() = $attribute])"/>
        <xsl:choose>
          <xsl:when test="$asNumbers"><xsl:call-template name="textOrNumber"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="$sessionStyle"/><xsl:with-param name="value" select="$value"/></xsl:call-template></xsl:when>
          <xsl:otherwise><xsl:call-template name="text"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="50 - 2 * ($value != 'Ab')"/><xsl:with-param name="value" select="$value"/></xsl:call-template></xsl:otherwise>
        </xsl:choose>
      </xsl:for-each>
    </row>
  </xsl:template>

  <xsl:template match="/">
    <xsl:variable name="pp" select="$totals/PP"/>
    <xsl:variable name="cap" select="$totals/CAP"/>
    <xsl:variable name="percent" select="$totals/CAPercent"/>
    <worksheet mc:Ignorable="x14ac">
      <dimension ref="A1:M366"/>
      <sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>
      <sheetFormatPr baseColWidth="10" defaultColWidth="8.83203125" defaultRowHeight="12" x14ac:dyDescent="0"/>
      <cols>
        <col min="1" max="1" width="40.6640625" customWidth="1"/>
        <col min="2" max="4" width="22.33203125" customWidth="1"/>
        <col min="5" max="5" width="20" customWidth="1"/>
        <xsl:if test="$I &gt;= 2"><col min="6" max="6" width="26.5" customWidth="1"/></xsl:if>
        <xsl:if test="$I = 3"><col min="7" max="7" width="26.5" customWidth="1"/></xsl:if>
        <xsl:for-each select="$sessions">
          <col min="{$I + 4 + position()}" max="{$I + 4 + position()}" width="26.5" customWidth="1"/>
        </xsl:for-each>
      </cols>
      <sheetData>
        <row r="1" spans="1:13" s="2" customFormat="1" ht="20">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A1'"/><xsl:with-param name="s" select="1"/><xsl:with-param name="value" select="$course/Report/Title"/></xsl:call-template>
        </row>
        <row r="2" spans="1:13" s="2" customFormat="1" ht="16">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A2'"/><xsl:with-param name="s" select="15"/><xsl:with-param name="value" select="$course/@name"/></xsl:call-template>
        </row>
        <row r="3" spans="1:13" s="2" customFormat="1" ht="16">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A3'"/><xsl:with-param name="s" select="20"/><xsl:with-param name="value" select="$course/Report/genDt"/></xsl:call-template>
        </row>
        <row r="4" spans="1:13" s="2" customFormat="1" ht="16"><c r="A4" s="3"/></row>
        <xsl:call-template name="countRow"><xsl:with-param name="row" select="5"/><xsl:with-param name="label" select="'Number of Sessions'"/><xsl:with-param name="value" select="$N"/></xsl:call-template>
        <xsl:call-template name="countRow"><xsl:with-param name="row" select="6"/><xsl:with-param name="label" select="'Number of Students in Course'"/><xsl:with-param name="value" select="$course/@nStud"/></xsl:call-template>
        <row r="7" spans="1:13" s="2" customFormat="1" ht="16">
          <c r="A7" s="18"/><c r="B7" s="19"/><c r="C7" s="18"/><c r="D7" s="19"/><c r="E7" s="18"/><c r="F7" s="19"/>
        </row>
        <row r="8" spans="1:13" s="2" customFormat="1" ht="16">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'A8'"/><xsl:with-param name="s" select="21"/><xsl:with-param name="value" select="'OVERALL TOTALS'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'B8'"/><xsl:with-param name="s" select="59"/><xsl:with-param name="value" select="'Total'"/></xsl:call-template>
          <c r="C8" s="59"/>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'D8'"/><xsl:with-param name="s" select="22"/><xsl:with-param name="value" select="'Performance'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="'E8'"/><xsl:with-param name="s" select="59"/><xsl:with-param name="value" select="'Participation'"/></xsl:call-template>
          <c r="F8" s="59"/>
        </row>
        <xsl:call-template name="overallRow">
          <xsl:with-param name="row" select="9"/>
          <xsl:with-param name="label" select="'Possible Points:'"/>
          <xsl:with-param name="values"><v number="1"><xsl:value-of select="$pp/@Total"/></v><v number="1"><xsl:value-of select="$pp/@Perf"/></v><v number="1"><xsl:value-of select="$pp/@Part"/></v></xsl:with-param>
        </xsl:call-template>
        <xsl:call-template name="overallRow">
          <xsl:with-param name="row" select="10"/>
          <xsl:with-param name="label" select="'Class Average Points:'"/>
          <xsl:with-param name="values">
            <v><xsl:value-of select="concat($cap/@Total, ' (', $percent/@Total, ')')"/></v>
            <v><xsl:value-of select="concat($cap/@Perf, ' (', $percent/@Perf, ')')"/></v>
            <v><xsl:value-of select="concat($cap/@Part, ' (', $percent/@Part, ')')"/></v>
          </xsl:with-param>
        </xsl:call-template>
        <row r="11" spans="1:13" s="2" customFormat="1" ht="16">
          <c r="A11" s="6"/><c r="B11" s="6"/><c r="C11" s="6"/><c r="D11" s="7"/><c r="E11" s="6"/><c r="F11" s="6"/>
        </row>
        <row r="12" spans="1:13" s="33" customFormat="1" ht="16"><c r="D12" s="34"/></row>
        <row r="13" spans="1:13" s="2" customFormat="1" ht="16">
          <xsl:call-template name="text"><xsl:with-param name="ref" select="concat($columns[$I + 1], 13)"/><xsl:with-param name="s" select="56"/><xsl:with-param name="value" select="'Totals'"/></xsl:call-template>
          <c r="{$columns[$I + 2]}13" s="57"/><c r="{$columns[$I + 3]}13" s="57"/><c r="{$columns[$I + 4]}13" s="58"/>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="concat($columns[$I + 5], 13)"/><xsl:with-param name="s" select="57"/><xsl:with-param name="value" select="'Session'"/></xsl:call-template>
          <xsl:for-each select="$sessions[position() &gt; 1]"><xsl:variable name="k" select="position()"/><c r="{$columns[$I + 5 + $k]}13" s="58"/></xsl:for-each>
        </row>
        <row r="14" spans="1:13" s="2" customFormat="1" ht="16">
          <xsl:for-each select="$cols[position() &lt;= 3]">
            <xsl:call-template name="text"><xsl:with-param name="ref" select="concat(substring('ABC', position(), 1), 14)"/><xsl:with-param name="s" select="10"/><xsl:with-param name="value" select="@n"/></xsl:call-template>
          </xsl:for-each>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="concat($columns[$I + 1], 14)"/><xsl:with-param name="s" select="25"/><xsl:with-param name="value" select="'Student %'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="concat($columns[$I + 2], 14)"/><xsl:with-param name="s" select="25"/><xsl:with-param name="value" select="'Total'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="concat($columns[$I + 3], 14)"/><xsl:with-param name="s" select="25"/><xsl:with-param name="value" select="'Perform.'"/></xsl:call-template>
          <xsl:call-template name="text"><xsl:with-param name="ref" select="concat($columns[$I + 4], 14)"/><xsl:with-param name="s" select="25"/><xsl:with-param name="value" select="'Partic.'"/></xsl:call-template>
          <xsl:for-each select="$sessions">
            <xsl:variable name="k" select="position()"/>
            <xsl:call-template name="text"><xsl:with-param name="ref" select="concat($columns[$I + 4 + $k], 14)"/><xsl:with-param name="s" select="35"/><xsl:with-param name="value" select="."/></xsl:call-template>
          </xsl:for-each>
        </row>
        <xsl:for-each select="$students">
          <xsl:call-template name="studentRow"><xsl:with-param name="r" select="14 + position()"/></xsl:call-template>
        </xsl:for-each>
        <xsl:call-template name="closingRow">
          <xsl:with-param name="row" select="15 + $S"/>
          <xsl:with-param name="label" select="'Possible Points'"/>
          <xsl:with-param name="labelStyle" select="29"/>
          <xsl:with-param name="secondEmpty" select="28"/>
          <xsl:with-param name="dashStyle" select="39"/>
          <xsl:with-param name="figures"><v><xsl:value-of select="$pp/@Total"/></v><v><xsl:value-of select="$pp/@Perf"/></v><v><xsl:value-of select="$pp/@Part"/></v></xsl:with-param>
          <xsl:with-param name="figureStyles" select="'434444'"/>
          <xsl:with-param name="asNumbers" select="true()"/>
          <xsl:with-param name="attribute" select="'PP'"/>
          <xsl:with-param name="sessionStyle" select="51"/>
        </xsl:call-template>
        <xsl:call-template name="closingRow">
          <xsl:with-param name="row" select="16 + $S"/>
          <xsl:with-param name="label" select="'Average Points'"/>
          <xsl:with-param name="labelStyle" select="30"/>
          <xsl:with-param name="secondEmpty" select="11"/>
          <xsl:with-param name="dashStyle" select="36"/>
          <xsl:with-param name="figures"><v><xsl:value-of select="$cap/@Total"/></v><v><xsl:value-of select="$cap/@Perf"/></v><v><xsl:value-of select="$cap/@Part"/></v></xsl:with-param>
          <xsl:with-param name="figureStyles" select="'454646'"/>
          <xsl:with-param name="asNumbers" select="true()"/>
          <xsl:with-param name="attribute" select="'Avg'"/>
          <xsl:with-param name="sessionStyle" select="52"/>
        </xsl:call-template>
        <xsl:call-template name="closingRow">
          <xsl:with-param name="row" select="17 + $S"/>
          <xsl:with-param name="label" select="'Average %'"/>
          <xsl:with-param name="labelStyle" select="30"/>
          <xsl:with-param name="secondEmpty" select="31"/>
          <xsl:with-param name="dashStyle" select="32"/>
          <xsl:with-param name="figures"><v><xsl:value-of select="$percent/@Total"/></v><v><xsl:value-of select="$percent/@Perf"/></v><v><xsl:value-of select="$percent/@Part"/></v></xsl:with-param>
          <xsl:with-param name="figureStyles" select="'394747'"/>
          <xsl:with-param name="asNumbers" select="false()"/>
          <xsl:with-param name="attribute" select="'AvgPer'"/>
          <xsl:with-param name="sessionStyle" select="48"/>
        </xsl:call-template>
      </sheetData>
      <!-- No one-cell merge: a single session's heading stands alone. -->
      <mergeCells count="{7 + ($N &gt; 1)}">
        <mergeCell ref="B8:C8"/>
        <mergeCell ref="E8:F8"/>
        <mergeCell ref="B9:C9"/>
        <mergeCell ref="E10:F10"/>
        <mergeCell ref="B10:C10"/>
        <mergeCell ref="E9:F9"/>
        <mergeCell ref="{$columns[$I + 1]}13:{$columns[$I + 4]}13"/>
        <xsl:if test="$N &gt; 1"><mergeCell ref="{$columns[$I + 5]}13:{$columns[$I + 4 + $N]}13"/></xsl:if>
      </mergeCells>
      <pageMargins left="0.75" right="0.75" top="1" bottom="1" header="0.5" footer="0.5"/>
      <pageSetup orientation="portrait" horizontalDpi="4294967292" verticalDpi="4294967292"/>
      <xsl:call-template name="extensions"><xsl:with-param name="twice" select="false()"/></xsl:call-template>
    </worksheet>
  </xsl:template>

  <xsl:template name="studentRow">
    <xsl:param name="r"/>
    <xsl:variable name="student" select="."/>
    <row r="{$r}" spans="1:1" ht="16">
      <xsl:for-each select="exsl:node-set($sources)/*">
        <xsl:variable name="source" select="string(.)"/>
        <xsl:variable name="ref" select="concat(substring('ABC', position(), 1), $r)"/>
        <xsl:variable name="s" select="substring('532638', 2 * position() - 1, 2)"/>
        <xsl:choose>
          <xsl:when test="$source = '@name'"><xsl:call-template name="text"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="$s"/><xsl:with-param name="value" select="$student/@name"/></xsl:call-template></xsl:when>
          <xsl:when test="$source = '@StudentId'"><xsl:call-template name="text"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="$s"/><xsl:with-param name="value" select="$student/@id"/></xsl:call-template></xsl:when>
          <xsl:when test="$source = '@RemoteId'"><xsl:call-template name="text"><xsl:with-param name="ref" select="$ref"/><xsl:with-param name="s" select="$s"/><xsl:with-param name="value" select="$student/@cid"/></xsl:call-template></xsl:when>
        </xsl:choose>
      </xsl:for-each>
      <xsl:call-template name="text"><xsl:with-param name="ref" select="concat($columns[$I + 1], $r)"/><xsl:with-param name="s" select="27"/><xsl:with-param name="value" select="@percent"/></xsl:call-template>
      <xsl:call-template name="number"><xsl:with-param name="ref" select="concat($columns[$I + 2], $r)"/><xsl:with-param name="s" select="40"/><xsl:with-param name="value" select="@total"/></xsl:call-template>
      <xsl:call-template name="number"><xsl:with-param name="ref" select="concat($columns[$I + 3], $r)"/><xsl:with-param name="s" select="41"/><xsl:with-param name="value" select="@perf"/></xsl:call-template>
      <xsl:call-template name="number"><xsl:with-param name="ref" select="concat($columns[$I + 4], $r)"/><xsl:with-param name="s" select="42"/><xsl:with-param name="value" select="@partic"/></xsl:call-template>
      <xsl:for-each select="Sessions/Session[position() &lt;= $N]">
        <xsl:variable name="k" select="position()"/>
        <xsl:call-template name="textOrNumber"><xsl:with-param name="ref" select="concat($columns[$I + 4 + $k], $r)"/><xsl:with-param name="s" select="41"/><xsl:with-param name="value" select="string(@Score)"/></xsl:call-template>
      </xsl:for-each>
    </row>
  </xsl:template>
</xsl:stylesheet>
