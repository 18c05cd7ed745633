<?xml version="1.0" encoding="UTF-8"?>
<!-- One question's page (QN: the number of the question whose id is "q" +
     QN): its figures, its screenshot and chart, each student's response. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:x="urn:schemas-microsoft-com:office:excel" exclude-result-prefixes="x">
  <xsl:include href="session_html_parts.xsl"/>
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>
  <xsl:param name="filename" select="''"/>

  <xsl:variable name="qn" select="concat('q', $QN)"/>
  <xsl:variable name="title" select="/ROOT/SESSION/TITLE"/>
  <xsl:variable name="question" select="/ROOT/SESSION/QUESTIONS/question[@id = $qn][1]"/>
  <xsl:variable name="students" select="/ROOT/SESSION/STUDENTS/student"/>

  <xsl:template match="/">
    <xsl:call-template name="leadingComment"/>
    <html>
      <xsl:call-template name="pageHead"/>
      <body link="blue" vlink="purple" class="xl66">
        <table border="0" cellpadding="0" cellspacing="0" width="984"
               style="border-collapse:collapse;table-layout:fixed;width:984pt">
          <col class="xl66" width="203" style="mso-width-source:userset;mso-width-alt:8661;width:203pt"/>
          <col class="xl66" width="153" style="mso-width-source:userset;mso-width-alt:6528;width:153pt"/>
          <col class="xl66" width="82" style="mso-width-source:userset;mso-width-alt:3498;width:82pt"/>
          <col class="xl66" width="88" span="5" style="mso-width-source:userset;mso-width-alt:3754;width:88pt"/>
          <col class="xl66" width="53" span="2" style="width:53pt"/>

          <tr height="20" style="height:20.0pt">
            <td class="xl65" width="203" style="width:203pt"><a name="RANGE!A1"><xsl:value-of select="concat($title/@NAME, ' - ', $question/@name)"/></a></td>
            <td class="xl66" width="153" style="width:153pt"></td>
            <td class="xl66" width="82" style="width:82pt"></td>
            <xsl:call-template name="cells"><xsl:with-param name="count" select="5"/><xsl:with-param name="class" select="'xl66'"/><xsl:with-param name="style" select="'width:88pt'"/></xsl:call-template>
            <xsl:call-template name="cells"><xsl:with-param name="count" select="2"/><xsl:with-param name="class" select="'xl66'"/><xsl:with-param name="style" select="'width:53pt'"/></xsl:call-template>
          </tr>
          <xsl:call-template name="firstCellRow"><xsl:with-param name="class" select="'xl68'"/><xsl:with-param name="value" select="$title/SESSION"/></xsl:call-template>
          <xsl:call-template name="firstCellRow"><xsl:with-param name="class" select="'xl83'"/><xsl:with-param name="value" select="$title/sdate"/></xsl:call-template>
          <xsl:call-template name="firstCellRow"><xsl:with-param name="class" select="'xl68'"/><xsl:with-param name="value" select="$question/@qType"/></xsl:call-template>
          <xsl:call-template name="emptyRows"><xsl:with-param name="count" select="1"/></xsl:call-template>
          <tr height="16" style="height:16.0pt">
            <td class="xl79">Correct Answer</td>
            <td class="xl77"><xsl:value-of select="$question/@CorrectAnswer"/></td>
            <td class="xl66"></td>
            <td class="xl84">Legend</td>
            <xsl:call-template name="cells"><xsl:with-param name="count" select="4"/><xsl:with-param name="class" select="'xl85'"/><xsl:with-param name="value" select="$nbsp"/></xsl:call-template>
            <td class="xl86">&#160;</td>
            <td class="xl66"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td class="xl80">&#160;</td>
            <td class="xl78">&#160;</td>
            <td class="xl66"></td>
            <td class="xl87" colspan="2" style="mso-ignore:colspan">(NR) = No response</td>
            <xsl:call-template name="cells"><xsl:with-param name="count" select="3"/><xsl:with-param name="class" select="'xl88'"/></xsl:call-template>
            <td class="xl89"></td>
            <td class="xl66"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td class="xl81">Possible Points</td>
            <td class="xl109"><xsl:value-of select="$question/@possiblePoints"/></td>
            <td class="xl66"></td>
            <td class="xl87" colspan="6" style="mso-ignore:colspan;border-right:.5pt solid black">Average % = Based only on students who responded to this question</td>
            <td class="xl66"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td class="xl81">Average Points</td>
            <td class="xl109"><xsl:value-of select="$question/@AveragePoints"/></td>
            <td class="xl66"></td>
            <td class="xl87">&#160;</td>
            <xsl:call-template name="cells"><xsl:with-param name="count" select="4"/><xsl:with-param name="class" select="'xl88'"/><xsl:with-param name="value" select="$nbsp"/></xsl:call-template>
            <td class="xl89">&#160;</td>
            <td class="xl66"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td class="xl81">Average %</td>
            <td class="xl108"><xsl:value-of select="$question/@AveragePercentage"/></td>
            <td class="xl66"></td>
            <td class="xl90" colspan="5" style="mso-ignore:colspan">Color coding applies if a correct answer is selected</td>
            <td class="xl89"></td>
            <td class="xl66"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td class="xl81">Total Responses</td>
            <td class="xl82"><xsl:value-of select="$question/@tresp"/></td>
            <td class="xl66"></td>
            <td class="xl87" colspan="2" style="mso-ignore:colspan"><xsl:call-template name="boldRed"/></td>
            <xsl:call-template name="cells"><xsl:with-param name="count" select="3"/><xsl:with-param name="class" select="'xl88'"/></xsl:call-template>
            <td class="xl89"></td>
            <td class="xl66"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td class="xl81">Missing Responses</td>
            <td class="xl82"><xsl:value-of select="$question/@mresp"/></td>
            <td class="xl66"></td>
            <td class="xl91" colspan="2" style="mso-ignore:colspan">Black = correct</td>
            <xsl:call-template name="cells"><xsl:with-param name="count" select="3"/><xsl:with-param name="class" select="'xl92'"/></xsl:call-template>
            <td class="xl93"></td>
            <td class="xl66"></td>
          </tr>
          <xsl:call-template name="emptyRows"><xsl:with-param name="count" select="1"/></xsl:call-template>
          <tr height="16" style="height:16.0pt">
            <!-- The pictures float over the rows below, as a spreadsheet
                 program places them. -->
            <td height="16" width="203" style="height:16.0pt;width:203pt" align="left" valign="top">
              <span style="mso-ignore:vglayout;position:absolute;z-index:1;margin-left:5px;margin-top:0px;width:942px;height:301px">
                <table cellpadding="0" cellspacing="0">
                  <tr>
                    <td width="0" height="0"></td>
                    <td width="536"></td>
                    <td width="7"></td>
                    <td width="399"></td>
                  </tr>
                  <tr>
                    <td height="291"></td>
                    <td align="left" valign="top" rowspan="2">
                      <img width="526" height="301">
                        <xsl:attribute name="src"><xsl:call-template name="url"><xsl:with-param name="path" select="$question/@file"/></xsl:call-template></xsl:attribute>
                      </img>
                    </td>
                    <td></td>
                    <td align="left" valign="top">
                      <img width="369" height="291">
                        <xsl:attribute name="src"><xsl:call-template name="url"><xsl:with-param name="path" select="$question/@cFile"/></xsl:call-template></xsl:attribute>
                      </img>
                    </td>
                  </tr>
                  <tr>
                    <td height="10"></td>
                  </tr>
                </table>
              </span>
              <span style="mso-ignore:vglayout2">
                <table cellpadding="0" cellspacing="0">
                  <tr>
                    <td class="xl66" height="16" width="203" style="height:16.0pt;width:203pt"></td>
                  </tr>
                </table>
              </span>
            </td>
            <xsl:call-template name="cells"><xsl:with-param name="count" select="9"/><xsl:with-param name="class" select="'xl66'"/></xsl:call-template>
          </tr>
          <xsl:call-template name="emptyRows"><xsl:with-param name="count" select="21"/></xsl:call-template>

          <xsl:if test="$students">
            <tr height="16" style="height:16.0pt">
              <td class="xl72">Name</td>
              <td class="xl76" style="border-left:none">Response</td>
            </tr>
            <xsl:for-each select="$students">
              <xsl:variable name="q" select="qr/q[@id = $qn][1]"/>
              <xsl:variable name="class">
                <xsl:call-template name="answerClass">
                  <xsl:with-param name="shown" select="$q/@Response"/>
                  <xsl:with-param name="icr" select="$q/@icr"/>
                  <xsl:with-param name="correctAnswer" select="$question/@CorrectAnswer"/>
                  <xsl:with-param name="red" select="'xl96'"/>
                  <xsl:with-param name="black" select="'xl97'"/>
                </xsl:call-template>
              </xsl:variable>
              <tr height="16" style="height:16.0pt">
                <td class="xl95" style="border-top:none"><xsl:value-of select="@name"/></td>
                <td class="{$class}" style="border-top:none;border-left:none"><xsl:value-of select="$q/@Response"/></td>
              </tr>
            </xsl:for-each>
          </xsl:if>
        </table>
      </body>
    </html>
  </xsl:template>

  <!-- A row of ten cells, the first of class holding value. -->
  <xsl:template name="firstCellRow">
    <xsl:param name="class"/>
    <xsl:param name="value"/>
    <tr height="16" style="height:16.0pt">
      <td class="{$class}"><xsl:value-of select="$value"/></td>
      <xsl:call-template name="cells"><xsl:with-param name="count" select="9"/><xsl:with-param name="class" select="'xl66'"/></xsl:call-template>
    </tr>
  </xsl:template>

  <xsl:template name="emptyRows">
    <xsl:param name="count"/>
    <xsl:if test="$count &gt; 0">
      <tr height="16" style="height:16.0pt">
        <xsl:call-template name="cells"><xsl:with-param name="count" select="10"/><xsl:with-param name="class" select="'xl66'"/></xsl:call-template>
      </tr>
      <xsl:call-template name="emptyRows"><xsl:with-param name="count" select="$count - 1"/></xsl:call-template>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
