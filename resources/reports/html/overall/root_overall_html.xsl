<?xml version="1.0" encoding="UTF-8"?>
<!-- The overall summary page: one row per session, its name a link to the
     session's report when one was made in the same run, then the course
     total and average. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:x="urn:schemas-microsoft-com:office:excel">
  <xsl:include href="page.xsl"/>
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:param name="filename" select="'Overall_Summary_Report'"/>
  <xsl:param name="QN" select="'Q0'"/>

  <xsl:variable name="course" select="/Root/Course"/>
  <xsl:variable name="nbsp" select="'&#160;'"/>
  <xsl:variable name="noLeft" select="'border-left:none'"/>

  <xsl:variable name="classes">
    <xsl:text>
.xl65 {mso-style-parent:style0; font-size:16.0pt; font-weight:700; font-family:Verdana, sans-serif;}
.xl66 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:center;}
.xl67 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif;}
.xl68 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; text-align:right;}
.xl69 {mso-style-parent:style0; font-family:Verdana, sans-serif;}
.xl70 {mso-style-parent:style0; font-size:12.0pt; font-weight:700; font-family:Verdana, sans-serif;}
.xl71 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; text-align:right; border-top:.5pt solid windowtext; border-right:.5pt solid windowtext;}
.xl72 {mso-style-parent:style0; font-size:12.0pt; font-weight:700; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border:.5pt solid windowtext; background:#D9D9D9; mso-pattern:black none;}
.xl73 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; text-align:center; border:.5pt solid windowtext; background:#D9D9D9; mso-pattern:black none;}
.xl74 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; text-align:center; border-top:.5pt solid windowtext; border-right:.5pt solid windowtext; border-left:.5pt solid windowtext;}
.xl75 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border-left:.5pt solid windowtext; background:#F2F2F2; mso-pattern:black none;}
.xl76 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; background:#F2F2F2; mso-pattern:black none;}
.xl77 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border-right:.5pt solid windowtext; background:#F2F2F2; mso-pattern:black none;}
.xl78 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border-bottom:.5pt solid windowtext; border-left:.5pt solid windowtext; background:#F2F2F2; mso-pattern:black none;}
.xl79 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border-bottom:.5pt solid windowtext; background:#F2F2F2; mso-pattern:black none;}
.xl80 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border-right:.5pt solid windowtext; border-bottom:.5pt solid windowtext; background:#F2F2F2; mso-pattern:black none;}
.xl81 {mso-style-parent:style0; font-size:12.0pt; font-weight:700; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border-top:.5pt solid windowtext; border-left:.5pt solid windowtext; background:#D9D9D9; mso-pattern:black none;}
.xl82 {mso-style-parent:style0; font-size:12.0pt; font-weight:700; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border-top:.5pt solid windowtext; background:#D9D9D9; mso-pattern:black none;}
.xl83 {mso-style-parent:style0; font-size:12.0pt; font-weight:700; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border-top:.5pt solid windowtext; border-right:.5pt solid windowtext; background:#D9D9D9; mso-pattern:black none;}
.xl84 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:right; padding-right:12px; mso-char-indent-count:1; background:#FAF4C5; mso-pattern:black none;}
.xl85 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:center; background:#FAF4C5; mso-pattern:black none;}
.xl86 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; mso-number-format:"m\/d\/yyyy"; text-align:left; padding-left:12px; mso-char-indent-count:1; border-right:.5pt solid windowtext; border-left:.5pt solid windowtext;}
.xl87 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border:.5pt solid windowtext; background:#D9D9D9; mso-pattern:black none;}
.xl88 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; text-align:center; border-right:.5pt solid windowtext; border-left:.5pt solid windowtext;}
.xl89 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; mso-number-format:0%; text-align:center; border-right:.5pt solid windowtext; border-left:.5pt solid windowtext;}
.xl90 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; mso-number-format:0; text-align:center; border-right:.5pt solid windowtext; border-left:.5pt solid windowtext;}
.xl91 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; text-align:center; border-top:.5pt solid windowtext; border-right:.5pt solid windowtext;}
.xl92 {mso-style-parent:style43; color:blue; font-size:12.0pt; text-decoration:underline; text-underline-style:single; font-family:Verdana, sans-serif; text-align:left; padding-left:12px; mso-char-indent-count:1; border-right:.5pt solid windowtext; border-left:.5pt solid windowtext; overflow:hidden; text-overflow:ellipsis;}
.xl93 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; border-top:.5pt solid windowtext;}
.xl94 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:0; text-align:center; border-right:.5pt solid windowtext; border-bottom:.5pt solid windowtext; border-left:.5pt solid windowtext;}
.xl95 {mso-style-parent:style0; font-size:12.0pt; font-family:Verdana, sans-serif; mso-number-format:Fixed; text-align:center; border-right:.5pt solid windowtext; border-left:.5pt solid windowtext;}
.xl96 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:Fixed; text-align:center; border-top:.5pt solid windowtext; border-right:.5pt solid windowtext; border-left:.5pt solid windowtext;}
.xl97 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:Fixed; text-align:center; border-right:.5pt solid windowtext; border-bottom:.5pt solid windowtext; border-left:.5pt solid windowtext;}
.xl98 {mso-style-parent:style0; font-weight:700; font-family:Verdana, sans-serif; mso-number-format:0%; text-align:center; border-right:.5pt solid windowtext; border-bottom:.5pt solid windowtext;}
</xsl:text>
  </xsl:variable>

  <!-- count empty cells of class. -->
  <xsl:template name="empties">
    <xsl:param name="class"/>
    <xsl:param name="count"/>
    <xsl:if test="$count &gt; 0">
      <td class="{$class}"/>
      <xsl:call-template name="empties"><xsl:with-param name="class" select="$class"/><xsl:with-param name="count" select="$count - 1"/></xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- A header row of the page: one value, six empty cells. -->
  <xsl:template name="headRow">
    <xsl:param name="class"/>
    <xsl:param name="value"/>
    <tr class="xl66" height="16" style="height:16.0pt">
      <xsl:call-template name="td"><xsl:with-param name="class" select="$class"/><xsl:with-param name="value" select="$value"/></xsl:call-template>
      <xsl:call-template name="empties"><xsl:with-param name="class" select="'xl66'"/><xsl:with-param name="count" select="6"/></xsl:call-template>
    </tr>
  </xsl:template>

  <!-- A file name as a link that stays relative: a colon before any slash
       would make its start a scheme. -->
  <xsl:template name="relative">
    <xsl:param name="name"/>
    <xsl:if test="contains($name, ':') and not(contains(substring-before($name, ':'), '/'))">./</xsl:if>
    <xsl:value-of select="$name"/>
  </xsl:template>

  <xsl:template name="sessionRow">
    <tr class="xl69" height="16" style="height:16.0pt">
      <td class="xl92">
        <a>
          <xsl:if test="string(fExcel) != ''">
            <xsl:attribute name="href"><xsl:call-template name="relative"><xsl:with-param name="name" select="string(fExcel)"/></xsl:call-template></xsl:attribute>
          </xsl:if>
          <span style="font-size:12.0pt;font-family:Verdana, sans-serif"><xsl:value-of select="nSSN"/></span>
        </a>
      </td>
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl86'"/><xsl:with-param name="value" select="cDT"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl88'"/><xsl:with-param name="value" select="nStud"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl90'"/><xsl:with-param name="value" select="nQst"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl95'"/><xsl:with-param name="value" select="pp"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
      <xsl:call-template name="td"><xsl:with-param name="class" select="'xl89'"/><xsl:with-param name="value" select="avgPercent"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
      <td/>
    </tr>
  </xsl:template>

  <xsl:template match="/">
    <!-- The page's namespaces on html alone: elements in a namespace would be
         written as XML, void elements with end tags. -->
    <html xmlns="http://www.w3.org/TR/REC-html40">
      <xsl:call-template name="page"/>
    </html>
  </xsl:template>

  <xsl:template name="page">
    <xsl:call-template name="pageHead">
      <xsl:with-param name="margins" select="'@page {margin:.98in .75in .98in .75in; mso-header-margin:.51in; mso-footer-margin:.51in;}'"/>
      <xsl:with-param name="classes" select="$classes"/>
    </xsl:call-template>
    <body link="blue" vlink="purple">
      <table border="0" cellpadding="0" cellspacing="0" width="1131" style="border-collapse:collapse;table-layout:fixed;width:1131pt">
        <col width="267" style="width:267pt"/>
        <col width="109" style="width:109pt"/>
        <col width="211" style="width:211pt"/>
        <col width="193" style="width:193pt"/>
        <col width="130" style="width:130pt"/>
        <col width="108" style="width:108pt"/>
        <col width="113" style="width:113pt"/>
        <tr class="xl66" height="20" style="height:20.0pt">
          <td class="xl65" width="267" style="height:20.0pt;width:267pt"><xsl:value-of select="$course/Report/Title"/></td>
          <td class="xl66" width="109" style="width:109pt"/>
          <td class="xl66" width="211" style="width:211pt"/>
          <td class="xl66" width="193" style="width:193pt"/>
          <td class="xl66" width="130" style="width:130pt"/>
          <td class="xl66" width="108" style="width:108pt"/>
          <td class="xl66" width="113" style="width:113pt"/>
        </tr>
        <xsl:call-template name="headRow"><xsl:with-param name="class" select="'xl67'"/><xsl:with-param name="value" select="$course/@name"/></xsl:call-template>
        <xsl:call-template name="headRow"><xsl:with-param name="class" select="'xl70'"/><xsl:with-param name="value" select="$course/Report/genDT"/></xsl:call-template>
        <tr class="xl67" height="16" style="height:16.0pt">
          <xsl:call-template name="empties"><xsl:with-param name="class" select="'xl67'"/><xsl:with-param name="count" select="7"/></xsl:call-template>
        </tr>
        <tr class="xl67" height="16" style="height:16.0pt">
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl84'"/><xsl:with-param name="value" select="'Number of Sessions'"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl85'"/><xsl:with-param name="value" select="$course/Sessions/@nSSN"/></xsl:call-template>
          <td class="xl67"/>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl81'"/><xsl:with-param name="value" select="'Legend'"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl82'"/><xsl:with-param name="value" select="$nbsp"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl82'"/><xsl:with-param name="value" select="$nbsp"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl83'"/><xsl:with-param name="value" select="$nbsp"/></xsl:call-template>
        </tr>
        <tr class="xl67" height="16" style="height:16.0pt">
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl84'"/><xsl:with-param name="value" select="'Number of Students in Class'"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl85'"/><xsl:with-param name="value" select="$course/@nStud"/></xsl:call-template>
          <td class="xl67"/>
          <xsl:call-template name="td">
            <xsl:with-param name="class" select="'xl75'"/>
            <xsl:with-param name="colspan" select="4"/>
            <xsl:with-param name="style" select="'border-right:.5pt solid black'"/>
            <xsl:with-param name="value" select="'Session&#10;Average = Based only on students who responded in that session'"/>
          </xsl:call-template>
        </tr>
        <tr class="xl67" height="16" style="height:16.0pt">
          <xsl:call-template name="empties"><xsl:with-param name="class" select="'xl67'"/><xsl:with-param name="count" select="3"/></xsl:call-template>
          <td class="xl75"><xsl:value-of select="$nbsp"/></td><td class="xl76"><xsl:value-of select="$nbsp"/></td>
          <td class="xl76"><xsl:value-of select="$nbsp"/></td><td class="xl77"><xsl:value-of select="$nbsp"/></td>
        </tr>
        <tr class="xl67" height="16" style="height:16.0pt">
          <xsl:call-template name="empties"><xsl:with-param name="class" select="'xl67'"/><xsl:with-param name="count" select="3"/></xsl:call-template>
          <td class="xl78"><xsl:value-of select="$nbsp"/></td><td class="xl79"><xsl:value-of select="$nbsp"/></td>
          <td class="xl79"><xsl:value-of select="$nbsp"/></td><td class="xl80"><xsl:value-of select="$nbsp"/></td>
        </tr>
        <tr class="xl67" height="16" style="height:16.0pt">
          <xsl:call-template name="empties"><xsl:with-param name="class" select="'xl67'"/><xsl:with-param name="count" select="7"/></xsl:call-template>
        </tr>
        <tr class="xl67" height="16" style="height:16.0pt">
          <xsl:call-template name="empties"><xsl:with-param name="class" select="'xl67'"/><xsl:with-param name="count" select="7"/></xsl:call-template>
        </tr>
        <tr class="xl69" height="16" style="height:16.0pt">
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl72'"/><xsl:with-param name="value" select="'Name'"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl72'"/><xsl:with-param name="value" select="'Date'"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl87'"/><xsl:with-param name="value" select="'Number of Students in Session'"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl73'"/><xsl:with-param name="value" select="'Number of Questions Asked'"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl73'"/><xsl:with-param name="value" select="'Possible Points'"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl73'"/><xsl:with-param name="value" select="'Session Average'"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
          <td class="xl69"/>
        </tr>
        <xsl:for-each select="$course/Sessions/Session">
          <xsl:call-template name="sessionRow"/>
        </xsl:for-each>
        <tr height="16" style="height:16.0pt">
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl93'"/><xsl:with-param name="value" select="$nbsp"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl71'"/><xsl:with-param name="value" select="'Course Total'"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl74'"/><xsl:with-param name="value" select="'-'"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl74'"/><xsl:with-param name="value" select="$course/@qTotal"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl96'"/><xsl:with-param name="value" select="$course/@ppTotal"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl91'"/><xsl:with-param name="value" select="'-'"/></xsl:call-template>
          <td/>
        </tr>
        <tr height="13" style="height:13.0pt">
          <td/>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl68'"/><xsl:with-param name="value" select="'Course Average'"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl94'"/><xsl:with-param name="value" select="$course/@sAvg"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl94'"/><xsl:with-param name="value" select="$course/@qAvg"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl97'"/><xsl:with-param name="value" select="$course/@ppAvg"/><xsl:with-param name="style" select="$noLeft"/></xsl:call-template>
          <xsl:call-template name="td"><xsl:with-param name="class" select="'xl98'"/><xsl:with-param name="value" select="$course/@sAvgAvgPercent"/></xsl:call-template>
          <td/>
        </tr>
      </table>
    </body>
  </xsl:template>
</xsl:stylesheet>
