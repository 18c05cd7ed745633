<?xml version="1.0" encoding="UTF-8"?>
<!-- The student summary page: the course figures, one row per student with
     the identifier columns, four totals and a score per session, then the
     sessions' possible points, averages and percents. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:exsl="http://exslt.org/common" exclude-result-prefixes="exsl">
  <xsl:include href="page.xsl"/>
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:param name="filename" select="'Student_Summary_Report'"/>
  <xsl:param name="QN" select="'Q0'"/>

  <xsl:variable name="course" select="/Root/Course"/>
  <xsl:variable name="totals" select="$course/OverallTotals"/>
  <xsl:variable name="cols" select="$course/Report/Hdr/col"/>
  <xsl:variable name="sessions" select="$course/Sessions/Session"/>
  <xsl:variable name="H" select="count($cols)"/>
  <xsl:variable name="I" select="3 - 2 * ($H = 1) - ($H = 2)"/>
  <xsl:variable name="N" select="count($sessions)"/>
  <!-- The sources of the identifier columns, I of them. -->
  <xsl:variable name="sources">
    <xsl:choose>
      <xsl:when test="$H = 0"><a>@name</a><a>@StudentId</a><a>@RemoteId</a></xsl:when>
      <xsl:otherwise><xsl:for-each select="$cols[position() &lt;= 3]"><a><xsl:value-of select="@attrib"/></a></xsl:for-each></xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="nbsp" select="'&#160;'"/>
  <xsl:variable name="dash" select="'&#8211;'"/>
  <xsl:variable name="noTop" select="'border-top:none'"/>
  <xsl:variable name="noLeft" select="'border-left:none'"/>
  <xsl:variable name="noTopLeft" select="'border-top:none;border-left:none'"/>

  <xsl:variable name="classes">
    <xsl:text>
.xl65 {mso-style-parent:style0; font-size:16.0pt; font-weight:700; font-family:Verdana, sans-serif;}
.xl66 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif;}
.xl67 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1;}
.xl68 {mso-style-parent:style0; font-family:Verdana, sans-serif;}
.xl69 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; background:#FBF5CF; mso-pattern:black none;}
.xl70 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; background:#FBF5CF; mso-pattern:black none;}
.xl71 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:center; background:#FBF5CF; mso-pattern:black none;}
.xl72 {mso-style-parent:style0; font-family:Verdana, sans-serif; text-align:right; background:#FBF5CF; mso-pattern:black none;}
.xl73 {mso-style-parent:style0; font-size:12.0pt; font-weight:700; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border:.5pt solid windowtext; background:#D9D9D9; mso-pattern:black none;}
.xl78 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:right; padding-right:12px; mso-char-indent-count:1; background:#FAF4C5; mso-pattern:black none;}
.xl79 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:center; background:#FAF4C5; mso-pattern:black none;}
.xl80 {mso-style-parent:style0; font-size:12.0pt; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:"m\/d\/yy\\ h\:mm\\ AM\/PM"; text-align:left; padding-left:12px; mso-char-indent-count:1;}
.xl81 {mso-style-parent:style0; font-size:12.0pt; font-weight:700; font-family:Verdana, sans-serif; text-align:right; background:#FBF5CF; mso-pattern:black none;}
.xl82 {mso-style-parent:style0; font-size:12.0pt; font-weight:700; font-family:Verdana, sans-serif; text-align:center; background:#FBF5CF; mso-pattern:black none;}
.xl83 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; text-align:center; border:.5pt solid windowtext; background:#D9D9D9; mso-pattern:black none;}
.xl84 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border-left:.5pt solid windowtext; border-right:.5pt solid windowtext; overflow:hidden; text-overflow:ellipsis;}
.xl85 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; mso-number-format:0%; text-align:center; border-left:.5pt solid windowtext; border-right:.5pt solid windowtext; background:#FBF5CF; mso-pattern:black none;}
.xl86 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; text-align:right; border-top:.5pt solid windowtext;}
.xl87 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; text-align:right; border-top:.5pt solid windowtext; border-right:.5pt solid windowtext;}
.xl88 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; text-align:right; border-right:.5pt solid windowtext;}
.xl89 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; text-align:right;}
.xl90 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:"0\.0%"; text-align:center; border-right:.5pt solid windowtext; border-bottom:.5pt solid windowtext; border-left:.5pt solid windowtext; background:#FBF5CF; mso-pattern:black none;}
.xl91 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; background:white; mso-pattern:black none;}
.xl92 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; background:white; mso-pattern:black none;}
.xl93 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:"Short Date"; text-align:center; border:.5pt solid windowtext; background:#D9D9D9; mso-pattern:black none; overflow:hidden; text-overflow:ellipsis;}
.xl94 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; text-align:center; border:.5pt solid windowtext; background:#FBF5CF; mso-pattern:black none;}
.xl95 {mso-style-parent:style43; color:blue; font-size:12.0pt; text-decoration:underline; text-underline-style:single; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1;}
.xl96 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border-left:.5pt solid windowtext; overflow:hidden; text-overflow:ellipsis;}
.xl97 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:0%; text-align:center; border-right:.5pt solid windowtext; border-bottom:.5pt solid windowtext; border-left:.5pt solid windowtext; background:#FBF5CF; mso-pattern:black none;}
.xl98 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; mso-number-format:Fixed; text-align:center; background:#FBF5CF; mso-pattern:black none;}
.xl99 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; mso-number-format:Fixed; text-align:center; border-left:.5pt solid windowtext; border-right:.5pt solid windowtext;}
.xl100 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; mso-number-format:Fixed; text-align:center;}
.xl101 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:Fixed; text-align:center; border-right:.5pt solid windowtext; border-bottom:.5pt solid windowtext; border-left:.5pt solid windowtext; background:#FBF5CF; mso-pattern:black none;}
.xl102 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:Fixed; text-align:center; border-right:.5pt solid windowtext; border-bottom:.5pt solid windowtext; border-left:.5pt solid windowtext;}
.xl103 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:Fixed; text-align:center; border:.5pt solid windowtext; background:#FBF5CF; mso-pattern:black none;}
.xl104 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:Fixed; text-align:center; border:.5pt solid windowtext;}
.xl105 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:0%; text-align:center; border-bottom:.5pt solid windowtext;}
.xl107 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:0%; text-align:center; border-right:.5pt solid windowtext; border-bottom:.5pt solid windowtext; border-left:.5pt solid windowtext;}
.xl108 {mso-style-parent:style0; color:red; font-size:12.0pt; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:Fixed; text-align:center; border-left:.5pt solid windowtext; border-right:.5pt solid windowtext;}
.xl109 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; border-top:.5pt solid windowtext; border-right:.5pt solid windowtext; border-left:.5pt solid windowtext; overflow:hidden; text-overflow:ellipsis;}
.xl112 {mso-style-parent:style0; font-size:12.0pt; font-weight:700; font-family:Verdana, sans-serif; text-align:center; border-top:.5pt solid windowtext; border-bottom:.5pt solid windowtext; border-left:.5pt solid windowtext; background:#BFBFBF; mso-pattern:black none;}
.xl113 {mso-style-parent:style0; font-size:12.0pt; font-weight:700; font-family:Verdana, sans-serif; text-align:center; border-top:.5pt solid windowtext; border-bottom:.5pt solid windowtext; background:#BFBFBF; mso-pattern:black none;}
</xsl:text>
  </xsl:variable>

  <!-- A value that is exactly "Ab" shows in red. -->
  <xsl:template name="figure">
    <xsl:param name="value"/>
    <xsl:param name="class"/>
    <xsl:param name="style" select="''"/>
    <xsl:call-template name="td">
      <xsl:with-param name="class"><xsl:choose><xsl:when test="$value = 'Ab'">xl108</xsl:when><xsl:otherwise><xsl:value-of select="$class"/></xsl:otherwise></xsl:choose></xsl:with-param>
      <xsl:with-param name="value" select="$value"/>
      <xsl:with-param name="style" select="$style"/>
    </xsl:call-template>
  </xsl:template>

  <!-- Four nbsp cells of the count band. -->
  <xsl:template name="band">
    <xsl:param name="pairs" select="2"/>
    <xsl:call-template name="td"><xsl:with-param name="class" select="'xl78'"/><xsl:with-param name="value" select="$nbsp"/></xsl:call-template>
    <xsl:call-template name="td"><xsl:with-param name="class" select="'xl79'"/><xsl:with-param name="value" select="$nbsp"/></xsl:call-template>
    <xsl:if test="$pairs &gt; 1">
      <xsl:call-template name="band"><xsl:with-param name="pairs" select="$pairs - 1"/></xsl:call-template>
    </xsl:if>
  </xsl:template>

  <xsl:template name="totalsRow">
    <xsl:param name="label"/>
    <xsl:param name="total"/>
    <xsl:param name="perf"/>
    <xsl:param name="part"/>
    <tr height="16" style="height:16.0pt">
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl72'"/><xsl:with-param name="value" select="$label"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl71'"/><xsl:with-param name="colspan" select="2"/><xsl:with-param name="value" select="$total"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl71'"/><xsl:with-param name="value" select="$perf"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl71'"/><xsl:with-param name="colspan" select="2"/><xsl:with-param name="value" select="$part"/></xsl:call-template>
    </tr>
  </xsl:template>

  <!-- A closing row: its leading cells by I, the label, a dash, the course's
       three figures and one per session. -->
  <xsl:template name="closingRow">
    <xsl:param name="label"/>
    <xsl:param name="labelClass"/>
    <xsl:param name="second"/>
    <xsl:param name="secondValue" select="''"/>
    <xsl:param name="dashClass"/>
    <xsl:param name="figure1"/>
    <xsl:param name="figure2"/>
    <xsl:param name="figure3"/>
    <xsl:param name="firstClass"/>
    <xsl:param name="figureClass"/>
    <xsl:param name="attribute"/>
    <xsl:param name="sessionClass"/>
    <xsl:param name="border"/>
    <xsl:param name="labelBorder" select="''"/>
    <tr height="16" style="height:16.0pt">
      <xsl:if test="$I &gt;= 2"><xsl:call-template name="td"><xsl:with-param name="class" select="'xl95'"/></xsl:call-template></xsl:if>
      <xsl:if test="$I = 3"><xsl:call-template name="td"><xsl:with-param name="class" select="$second"/><xsl:with-param name="value" select="$secondValue"/></xsl:call-template></xsl:if>
      <xsl:call-template name="td"><xsl:with-param name="class" select="$labelClass"/><xsl:with-param name="value" select="$label"/><xsl:with-param name="style" select="$labelBorder"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="$dashClass"/><xsl:with-param name="value" select="$dash"/><xsl:with-param name="style" select="$border"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="$firstClass"/><xsl:with-param name="value" select="$figure1"/><xsl:with-param name="style" select="$border"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="$figureClass"/><xsl:with-param name="value" select="$figure2"/><xsl:with-param name="style" select="$border"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="$figureClass"/><xsl:with-param name="value" select="$figure3"/><xsl:with-param name="style" select="$border"/></xsl:call-template>
      <xsl:for-each select="$sessions">
        <xsl:call-template name="figure">
          <xsl:with-param name="value" select="string(@*[name() = $attribute])"/>
          <xsl:with-param name="class" select="$sessionClass"/>
          <xsl:with-param name="style" select="$border"/>
        </xsl:call-template>
      </xsl:for-each>
    </tr>
  </xsl:template>

  <xsl:template match="/">
    <xsl:variable name="pp" select="$totals/PP"/>
    <xsl:variable name="cap" select="$totals/CAP"/>
    <xsl:variable name="percent" select="$totals/CAPercent"/>
    <html>
      <xsl:call-template name="pageHead">
        <xsl:with-param name="margins" select="'@page {margin:1.0in .75in 1.0in .75in; mso-header-margin:.5in; mso-footer-margin:.5in;}'"/>
        <xsl:with-param name="classes" select="$classes"/>
      </xsl:call-template>
      <body link="blue" vlink="purple">
        <table border="0" cellpadding="0" cellspacing="0" width="1468" style="border-collapse:collapse;table-layout:fixed;width:1468pt">
          <col width="244" style="width:244pt"/>
          <xsl:if test="$I &gt;= 2"><col width="98" style="width:98pt"/></xsl:if>
          <xsl:if test="$I = 3"><col width="93" style="width:93pt"/></xsl:if>
          <col width="86" style="width:86pt"/>
          <col width="72" style="width:72pt"/>
          <col width="96" style="width:96pt"/>
          <col width="108" style="width:108pt"/>
          <xsl:for-each select="$sessions"><col width="123" style="width:123pt"/></xsl:for-each>
          <tr class="xl66" height="20" style="height:20.0pt">
            <td class="xl65" width="244" style="height:20.0pt;width:244pt"><xsl:value-of select="$course/Report/Title"/></td>
            <td class="xl66" width="98" style="width:98pt"/>
            <td class="xl66" width="93" style="width:93pt"/>
            <td class="xl66" width="86" style="width:86pt"/>
            <td class="xl66" width="72" style="width:72pt"/>
            <td class="xl66" width="96" style="width:96pt"/>
            <td class="xl66" width="108" style="width:108pt"/>
            <td class="xl66" width="116" style="width:116pt"/>
          </tr>
          <tr height="16" style="height:16.0pt">
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl67'"/><xsl:with-param name="value" select="$course/@name"/></xsl:call-template>
          </tr>
          <tr height="16" style="height:16.0pt">
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl80'"/><xsl:with-param name="colspan" select="2"/><xsl:with-param name="value" select="$course/Report/genDt"/></xsl:call-template>
          </tr>
          <tr height="16" style="height:16.0pt"><td class="xl67"/></tr>
          <tr height="16" style="height:16.0pt">
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl78'"/><xsl:with-param name="value" select="'Number of Sessions'"/></xsl:call-template>
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl79'"/><xsl:with-param name="value" select="$N"/></xsl:call-template>
            <xsl:call-template name="band"/>
          </tr>
          <tr height="16" style="height:16.0pt">
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl78'"/><xsl:with-param name="value" select="'Number of Students in Course'"/></xsl:call-template>
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl79'"/><xsl:with-param name="value" select="$course/@nStud"/></xsl:call-template>
            <xsl:call-template name="band"/>
          </tr>
          <tr height="16" style="height:16.0pt"><xsl:call-template name="band"><xsl:with-param name="pairs" select="3"/></xsl:call-template></tr>
          <tr height="16" style="height:16.0pt">
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl81'"/><xsl:with-param name="value" select="'OVERALL TOTALS'"/></xsl:call-template>
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl82'"/><xsl:with-param name="colspan" select="2"/><xsl:with-param name="value" select="'Total'"/></xsl:call-template>
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl82'"/><xsl:with-param name="value" select="'Performance'"/></xsl:call-template>
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl82'"/><xsl:with-param name="colspan" select="2"/><xsl:with-param name="value" select="'Participation'"/></xsl:call-template>
          </tr>
          <xsl:call-template name="totalsRow">
            <xsl:with-param name="label" select="'Possible Points:'"/>
            <xsl:with-param name="total" select="string($pp/@Total)"/>
            <xsl:with-param name="perf" select="string($pp/@Perf)"/>
            <xsl:with-param name="part" select="string($pp/@Part)"/>
          </xsl:call-template>
          <xsl:call-template name="totalsRow">
            <xsl:with-param name="label" select="'Class Average Points:'"/>
            <xsl:with-param name="total" select="concat($cap/@Total, ' (', $percent/@Total, ')')"/>
            <xsl:with-param name="perf" select="concat($cap/@Perf, ' (', $percent/@Perf, ')')"/>
            <xsl:with-param name="part" select="concat($cap/@Part, ' (', $percent/@Part, ')')"/>
          </xsl:call-template>
          <tr height="16" style="height:16.0pt">
            <td class="xl69"><xsl:value-of select="$nbsp"/></td><td class="xl69"><xsl:value-of select="$nbsp"/></td>
            <td class="xl69"><xsl:value-of select="$nbsp"/></td><td class="xl70"><xsl:value-of select="$nbsp"/></td>
            <td class="xl69"><xsl:value-of select="$nbsp"/></td><td class="xl69"><xsl:value-of select="$nbsp"/></td>
          </tr>
          <tr class="xl91" height="16" style="height:16.0pt">
            <td class="xl91"><xsl:value-of select="$nbsp"/></td><td class="xl91"><xsl:value-of select="$nbsp"/></td>
            <td class="xl91"><xsl:value-of select="$nbsp"/></td><td class="xl92"><xsl:value-of select="$nbsp"/></td>
            <td class="xl91"><xsl:value-of select="$nbsp"/></td><td class="xl91"><xsl:value-of select="$nbsp"/></td>
            <td class="xl91"><xsl:value-of select="$nbsp"/></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td class="xl66"/>
            <xsl:if test="$I &gt;= 2"><td class="xl66"/></xsl:if>
            <xsl:if test="$I = 3"><td class="xl66"/></xsl:if>
            <td colspan="4" class="xl112" style="border-right:.5pt solid black">Totals</td>
            <td class="xl113" style="border-right:.5pt solid black">
              <xsl:if test="$N &gt; 1"><xsl:attribute name="colspan"><xsl:value-of select="$N"/></xsl:attribute></xsl:if>
              <xsl:text>Session</xsl:text>
            </td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <!-- One heading per identifier column, empty where no field names it. -->
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl73'"/><xsl:with-param name="value" select="$cols[1]/@n"/></xsl:call-template>
            <xsl:if test="$I &gt;= 2"><xsl:call-template name="td"><xsl:with-param name="class" select="'xl73'"/><xsl:with-param name="value" select="$cols[2]/@n"/></xsl:call-template></xsl:if>
            <xsl:if test="$I = 3"><xsl:call-template name="td"><xsl:with-param name="class" select="'xl73'"/><xsl:with-param name="value" select="$cols[3]/@n"/></xsl:call-template></xsl:if>
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl83'"/><xsl:with-param name="value" select="'Student %'"/><xsl:with-param name="style" select="$noTopLeft"/></xsl:call-template>
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl83'"/><xsl:with-param name="value" select="'Total'"/><xsl:with-param name="style" select="$noTopLeft"/></xsl:call-template>
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl83'"/><xsl:with-param name="value" select="'Perform.'"/><xsl:with-param name="style" select="$noTopLeft"/></xsl:call-template>
            <xsl:call-template name="td"><xsl:with-param name="class" select="'xl83'"/><xsl:with-param name="value" select="'Partic.'"/><xsl:with-param name="style" select="$noTopLeft"/></xsl:call-template>
            <xsl:for-each select="$sessions">
              <xsl:call-template name="td"><xsl:with-param name="class" select="'xl93'"/><xsl:with-param name="value" select="."/><xsl:with-param name="style" select="$noTopLeft"/></xsl:call-template>
            </xsl:for-each>
          </tr>
          <xsl:for-each select="$course/Students/Student">
            <xsl:call-template name="studentRow"/>
          </xsl:for-each>
          <xsl:call-template name="closingRow">
            <xsl:with-param name="label" select="'Possible Points'"/>
            <xsl:with-param name="labelClass" select="'xl87'"/>
            <xsl:with-param name="second" select="'xl86'"/>
            <xsl:with-param name="secondValue" select="$nbsp"/>
            <xsl:with-param name="dashClass" select="'xl97'"/>
            <xsl:with-param name="figure1" select="string($pp/@Total)"/>
            <xsl:with-param name="figure2" select="string($pp/@Perf)"/>
            <xsl:with-param name="figure3" select="string($pp/@Part)"/>
            <xsl:with-param name="firstClass" select="'xl101'"/>
            <xsl:with-param name="figureClass" select="'xl102'"/>
            <xsl:with-param name="attribute" select="'PP'"/>
            <xsl:with-param name="sessionClass" select="'xl102'"/>
            <xsl:with-param name="border" select="$noLeft"/>
          </xsl:call-template>
          <xsl:call-template name="closingRow">
            <xsl:with-param name="label" select="'Average Points'"/>
            <xsl:with-param name="labelClass" select="'xl88'"/>
            <xsl:with-param name="second" select="''"/>
            <xsl:with-param name="dashClass" select="'xl94'"/>
            <xsl:with-param name="figure1" select="string($cap/@Total)"/>
            <xsl:with-param name="figure2" select="string($cap/@Perf)"/>
            <xsl:with-param name="figure3" select="string($cap/@Part)"/>
            <xsl:with-param name="firstClass" select="'xl103'"/>
            <xsl:with-param name="figureClass" select="'xl104'"/>
            <xsl:with-param name="attribute" select="'Avg'"/>
            <xsl:with-param name="sessionClass" select="'xl104'"/>
            <xsl:with-param name="border" select="$noTopLeft"/>
            <xsl:with-param name="labelBorder" select="$noTop"/>
          </xsl:call-template>
          <xsl:call-template name="closingRow">
            <xsl:with-param name="label" select="'Average %'"/>
            <xsl:with-param name="labelClass" select="'xl88'"/>
            <xsl:with-param name="second" select="'xl89'"/>
            <xsl:with-param name="dashClass" select="'xl90'"/>
            <xsl:with-param name="figure1" select="string($percent/@Total)"/>
            <xsl:with-param name="figure2" select="string($percent/@Perf)"/>
            <xsl:with-param name="figure3" select="string($percent/@Part)"/>
            <xsl:with-param name="firstClass" select="'xl97'"/>
            <xsl:with-param name="figureClass" select="'xl105'"/>
            <xsl:with-param name="attribute" select="'AvgPer'"/>
            <xsl:with-param name="sessionClass" select="'xl107'"/>
            <xsl:with-param name="border" select="$noTopLeft"/>
            <xsl:with-param name="labelBorder" select="$noTop"/>
          </xsl:call-template>
          <tr class="xl66" height="16" style="height:16.0pt"><td class="xl66"/></tr>
          <tr class="xl66" height="16" style="height:16.0pt"><td class="xl66"/></tr>
          <tr class="xl66" height="16" style="height:16.0pt"><td colspan="6"/><td class="xl66"/></tr>
        </table>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="studentRow">
    <xsl:variable name="student" select="."/>
    <tr class="xl68" height="16" style="height:16.0pt">
      <!-- Every identifier column gets its cell, so the totals stay in place. -->
      <xsl:for-each select="exsl:node-set($sources)/*">
        <xsl:variable name="source" select="string(.)"/>
        <xsl:call-template name="td">
          <xsl:with-param name="class" select="normalize-space(substring('xl109xl84 xl96 ', 5 * position() - 4, 5))"/>
          <xsl:with-param name="style" select="normalize-space(substring('border-top:none border-left:noneborder-left:none', 16 * position() - 15, 16))"/>
          <xsl:with-param name="value">
            <xsl:choose>
              <xsl:when test="$source = '@name'"><xsl:value-of select="$student/@name"/></xsl:when>
              <xsl:when test="$source = '@StudentId'"><xsl:value-of select="$student/@id"/></xsl:when>
              <xsl:when test="$source = '@RemoteId'"><xsl:value-of select="$student/@cid"/></xsl:when>
            </xsl:choose>
          </xsl:with-param>
        </xsl:call-template>
      </xsl:for-each>
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl85'"/><xsl:with-param name="value" select="@percent"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl98'"/><xsl:with-param name="value" select="@total"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl99'"/><xsl:with-param name="value" select="@perf"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl100'"/><xsl:with-param name="value" select="@partic"/></xsl:call-template>
      <xsl:for-each select="Sessions/Session[position() &lt;= $N]">
        <xsl:call-template name="figure"><xsl:with-param name="value" select="string(@Score)"/><xsl:with-param name="class" select="'xl99'"/></xsl:call-template>
      </xsl:for-each>
    </tr>
  </xsl:template>
</xsl:stylesheet>
