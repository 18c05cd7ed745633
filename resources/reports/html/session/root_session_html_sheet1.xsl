<?xml version="1.0" encoding="UTF-8"?>
<!-- The summary page: session figures, one column per question, one row per
     student, all as the data file writes them. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:x="urn:schemas-microsoft-com:office:excel" exclude-result-prefixes="x">
  <xsl:include href="session_html_parts.xsl"/>
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>
  <xsl:param name="filename" select="''"/>

  <xsl:variable name="session" select="/ROOT/SESSION"/>
  <xsl:variable name="title" select="/ROOT/SESSION/TITLE"/>
  <xsl:variable name="questions" select="/ROOT/SESSION/QUESTIONS/question"/>
  <xsl:variable name="students" select="/ROOT/SESSION/STUDENTS/student"/>
  <xsl:variable name="cols" select="/ROOT/SESSION/TITLE/Hdr/col[position() &lt;= 3]"/>
  <xsl:variable name="Q" select="count($questions)"/>
  <xsl:variable name="S" select="count($students)"/>
  <!-- Identifier columns filled: the ticked fields, or all three without any. -->
  <xsl:variable name="shown">
    <xsl:choose>
      <xsl:when test="$cols"><xsl:value-of select="count($cols)"/></xsl:when>
      <xsl:otherwise>3</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="noBorder" select="'border-top:none;border-left:none'"/>

  <xsl:template match="/">
    <xsl:call-template name="leadingComment"/>
    <html>
      <xsl:call-template name="pageHead"/>
      <body link="blue" vlink="purple">
        <table border="0" cellpadding="0" cellspacing="0" width="1057"
               style="border-collapse:collapse;table-layout:fixed;width:1057pt">
          <col width="242" style="mso-width-source:userset;mso-width-alt:10325;width:242pt"/>
          <col width="95" style="mso-width-source:userset;mso-width-alt:4053;width:95pt"/>
          <col width="136" style="mso-width-source:userset;mso-width-alt:5802;width:136pt"/>
          <col width="65" span="3" style="mso-width-source:userset;mso-width-alt:2773;width:65pt"/>
          <col width="143" style="mso-width-source:userset;mso-width-alt:6101;width:143pt"/>
          <col width="123" span="2" style="mso-width-source:userset;mso-width-alt:5248;width:123pt"/>
          <xsl:if test="$Q &gt; 3">
            <col width="108" span="{$Q - 3}" style="mso-width-source:userset;mso-width-alt:4608;width:108pt"/>
          </xsl:if>

          <tr height="20" style="height:20.0pt">
            <td class="xl65" width="242" style="width:242pt"><xsl:value-of select="concat($title/@NAME, '- Summary')"/></td>
            <td width="95" style="width:95pt"></td>
            <td width="136" style="width:136pt"></td>
            <td width="65" style="width:65pt"></td>
            <td width="65" style="width:65pt"></td>
            <td width="65" style="width:65pt"></td>
            <td width="143" style="width:143pt"></td>
            <td width="123" style="width:123pt"></td>
            <td width="123" style="width:123pt"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td class="xl68"><xsl:value-of select="$title/SESSION"/></td>
            <td colspan="8" style="mso-ignore:colspan"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td class="xl83"><xsl:value-of select="$title/sdate"/></td>
            <td colspan="8" style="mso-ignore:colspan"></td>
          </tr>
          <xsl:call-template name="emptyRow"><xsl:with-param name="h" select="12"/></xsl:call-template>
          <tr height="16" style="height:16.0pt">
            <td class="xl81">Number of Students in Course</td>
            <td class="xl109"><xsl:value-of select="$session/@cCount"/></td>
            <td></td>
            <td class="xl84" colspan="2" style="mso-ignore:colspan">Legend</td>
            <td class="xl85">&#160;</td><td class="xl85">&#160;</td><td class="xl85">&#160;</td>
            <td class="xl86">&#160;</td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td class="xl81">Number of Students in Session</td>
            <td class="xl109"><xsl:value-of select="$session/@sCount"/></td>
            <td></td>
            <td class="xl87" colspan="3" style="mso-ignore:colspan">(NR) = No response</td>
            <td class="xl88"></td><td class="xl88"></td><td class="xl89"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td class="xl81">Total Questions</td>
            <td class="xl109"><xsl:value-of select="$session/@qcnt"/></td>
            <td></td>
            <td class="xl87" colspan="3" style="mso-ignore:colspan">AP = Anonymous Polling</td>
            <td class="xl88"></td><td class="xl88"></td><td class="xl89"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td class="xl81">Questions Deleted</td>
            <td class="xl109"><xsl:value-of select="$session/@qdcnt"/></td>
            <td></td>
            <td class="xl87" colspan="5" style="mso-ignore:colspan">Average % = Based only on students who responded to this question</td>
            <td class="xl89"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td colspan="3" style="mso-ignore:colspan"></td>
            <td class="xl87">&#160;</td>
            <td class="xl88">&#160;</td><td class="xl88">&#160;</td><td class="xl88">&#160;</td><td class="xl88">&#160;</td>
            <td class="xl89">&#160;</td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td colspan="3" style="mso-ignore:colspan"></td>
            <td class="xl90" colspan="5" style="mso-ignore:colspan">Color coding applies if a correct answer is selected</td>
            <td class="xl89"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td colspan="3" style="mso-ignore:colspan"></td>
            <td class="xl87" colspan="3" style="mso-ignore:colspan"><xsl:call-template name="boldRed"/></td>
            <td class="xl88"></td><td class="xl88"></td><td class="xl89"></td>
          </tr>
          <tr height="16" style="height:16.0pt">
            <td colspan="3" style="mso-ignore:colspan"></td>
            <td class="xl91" colspan="2" style="mso-ignore:colspan">Black = correct</td>
            <td class="xl92"></td><td class="xl92"></td><td class="xl92"></td>
            <td class="xl93"></td>
          </tr>
          <xsl:call-template name="emptyRow"><xsl:with-param name="h" select="12"/></xsl:call-template>
          <xsl:call-template name="emptyRow"><xsl:with-param name="h" select="20"/><xsl:with-param name="userset" select="true()"/></xsl:call-template>
          <xsl:call-template name="emptyRow"><xsl:with-param name="h" select="18"/><xsl:with-param name="userset" select="true()"/></xsl:call-template>
          <xsl:call-template name="emptyRow"><xsl:with-param name="h" select="18"/><xsl:with-param name="userset" select="true()"/></xsl:call-template>

          <tr class="xl66" height="16" style="height:16.0pt">
            <td class="xl66"></td><td class="xl66"></td><td class="xl66"></td>
            <td class="xl110" colspan="3" style="mso-ignore:colspan;border-right:.5pt solid black">Session Scores</td>
            <!-- No question, no cell: a span of none would take a column. -->
            <xsl:if test="$Q &gt; 0">
              <td class="xl110" colspan="{$Q}" style="mso-ignore:colspan;border-right:.5pt solid black;border-left:none">Question Results</td>
            </xsl:if>
            <td class="xl66"></td>
          </tr>
          <tr class="xl70" height="16" style="height:16.0pt">
            <td class="xl100">&#160;</td><td class="xl100">&#160;</td><td class="xl100">&#160;</td>
            <xsl:call-template name="scoreCaptions"/>
            <xsl:call-template name="questionLinks"/>
            <td class="xl70"></td>
          </tr>
          <xsl:call-template name="figureRow">
            <xsl:with-param name="label" select="'Number of Responses'"/>
            <xsl:with-param name="field" select="'tresp'"/>
            <xsl:with-param name="class" select="'xl99'"/>
          </xsl:call-template>
          <xsl:call-template name="figureRow">
            <xsl:with-param name="label" select="'Start Time'"/>
            <xsl:with-param name="field" select="'strtTime'"/>
            <xsl:with-param name="class" select="'xl101'"/>
          </xsl:call-template>
          <xsl:call-template name="figureRow">
            <xsl:with-param name="label" select="'Stop Time'"/>
            <xsl:with-param name="field" select="'stopTime'"/>
            <xsl:with-param name="class" select="'xl101'"/>
          </xsl:call-template>
          <xsl:call-template name="figureRow">
            <xsl:with-param name="label" select="'Possible Points'"/>
            <xsl:with-param name="field" select="'possiblePoints'"/>
            <xsl:with-param name="class" select="'xl99'"/>
            <xsl:with-param name="total" select="$session/@pp"/>
            <xsl:with-param name="perform" select="$session/@perf"/>
            <xsl:with-param name="partic" select="$session/@part"/>
          </xsl:call-template>
          <xsl:call-template name="figureRow">
            <xsl:with-param name="label" select="'Average Points'"/>
            <xsl:with-param name="labelClass" select="'xl71'"/>
            <xsl:with-param name="field" select="'AveragePoints'"/>
            <xsl:with-param name="class" select="'xl99'"/>
            <xsl:with-param name="total" select="$session/@avgTotal"/>
            <xsl:with-param name="perform" select="$session/@avgPerf"/>
            <xsl:with-param name="partic" select="$session/@avgPart"/>
          </xsl:call-template>
          <xsl:call-template name="figureRow">
            <xsl:with-param name="label" select="'Average %'"/>
            <xsl:with-param name="labelClass" select="'xl71'"/>
            <xsl:with-param name="field" select="'AveragePercentage'"/>
            <xsl:with-param name="class" select="'xl103'"/>
            <xsl:with-param name="total" select="$session/@avgTotalPercentage"/>
            <xsl:with-param name="perform" select="$session/@avgPerfPercentage"/>
            <xsl:with-param name="partic" select="$session/@avgPartPercentage"/>
            <xsl:with-param name="totalClass" select="'xl102'"/>
            <xsl:with-param name="rowClass" select="'xl67'"/>
          </xsl:call-template>

          <xsl:if test="$S &gt; 0">
            <tr height="16" style="height:16.0pt">
              <xsl:choose>
                <xsl:when test="$cols">
                  <xsl:for-each select="$cols"><td class="xl72"><xsl:value-of select="@n"/></td></xsl:for-each>
                  <xsl:call-template name="cells"><xsl:with-param name="count" select="3 - $shown"/><xsl:with-param name="class" select="'xl72'"/></xsl:call-template>
                </xsl:when>
                <xsl:otherwise>
                  <td class="xl72">Name</td><td class="xl72">Student ID</td><td class="xl72">Clicker ID</td>
                </xsl:otherwise>
              </xsl:choose>
              <xsl:call-template name="scoreCaptions"/>
              <xsl:call-template name="questionLinks"/>
              <td></td>
            </tr>
            <xsl:for-each select="$students">
              <xsl:call-template name="studentRow"/>
            </xsl:for-each>
          </xsl:if>
        </table>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="emptyRow">
    <xsl:param name="h"/>
    <xsl:param name="userset" select="false()"/>
    <tr height="{$h}">
      <xsl:attribute name="style">
        <xsl:if test="$userset">mso-height-source:userset;</xsl:if>
        <xsl:value-of select="concat('height:', $h, '.0pt')"/>
      </xsl:attribute>
      <td colspan="9" style="mso-ignore:colspan"></td>
    </tr>
  </xsl:template>

  <xsl:template name="scoreCaptions">
    <td class="xl73" style="border-top:none">Total</td>
    <td class="xl74" style="border-top:none">Perform</td>
    <td class="xl75" style="border-top:none">Partic</td>
  </xsl:template>

  <!-- Each question's name, linked to its page. -->
  <xsl:template name="questionLinks">
    <xsl:for-each select="$questions">
      <td class="xl94" style="{$noBorder}">
        <a href="sheet{1 + position()}.htm#RANGE!A1"><span style="color:#0000D4;font-weight:700;font-family:Verdana, sans-serif;mso-font-charset:0"><xsl:value-of select="@name"/></span></a>
      </td>
    </xsl:for-each>
  </xsl:template>

  <!-- Rows 19 to 24: a label, the session's three figures (dashes where it
       has none), then the question attribute field of each question. -->
  <xsl:template name="figureRow">
    <xsl:param name="label"/>
    <xsl:param name="labelClass" select="'xl69'"/>
    <xsl:param name="field"/>
    <xsl:param name="class"/>
    <!-- The session's three figures; none: dashes. -->
    <xsl:param name="total" select="/.."/>
    <xsl:param name="perform" select="/.."/>
    <xsl:param name="partic" select="/.."/>
    <xsl:param name="totalClass" select="'xl98'"/>
    <xsl:param name="rowClass" select="''"/>
    <tr height="13" style="height:13.0pt">
      <xsl:if test="$rowClass != ''"><xsl:attribute name="class"><xsl:value-of select="$rowClass"/></xsl:attribute></xsl:if>
      <td class="xl69"></td><td class="xl69"></td>
      <td class="{$labelClass}"><xsl:value-of select="$label"/></td>
      <xsl:choose>
        <xsl:when test="$total">
          <td class="{$totalClass}"><xsl:value-of select="$total"/></td>
          <td class="{$class}"><xsl:value-of select="$perform"/></td>
          <td class="{$class}"><xsl:value-of select="$partic"/></td>
        </xsl:when>
        <xsl:otherwise>
          <td class="xl98">-</td><td class="xl99">-</td><td class="xl99">-</td>
        </xsl:otherwise>
      </xsl:choose>
      <xsl:for-each select="$questions">
        <td class="{$class}"><xsl:value-of select="@*[local-name() = $field]"/></td>
      </xsl:for-each>
      <td>
        <xsl:if test="$rowClass != ''"><xsl:attribute name="class"><xsl:value-of select="$rowClass"/></xsl:attribute></xsl:if>
      </td>
    </tr>
  </xsl:template>

  <xsl:template name="studentRow">
    <xsl:variable name="student" select="."/>
    <tr height="16" style="height:16.0pt">
      <xsl:choose>
        <xsl:when test="$cols">
          <xsl:for-each select="$cols">
            <xsl:call-template name="identifierCell">
              <xsl:with-param name="student" select="$student"/>
              <xsl:with-param name="attrib" select="@attrib"/>
              <xsl:with-param name="position" select="position()"/>
            </xsl:call-template>
          </xsl:for-each>
          <xsl:call-template name="cells"><xsl:with-param name="count" select="3 - $shown"/><xsl:with-param name="class" select="'xl95'"/><xsl:with-param name="style" select="$noBorder"/></xsl:call-template>
        </xsl:when>
        <xsl:otherwise>
          <xsl:call-template name="identifierCell"><xsl:with-param name="student" select="$student"/><xsl:with-param name="attrib" select="'@name'"/><xsl:with-param name="position" select="1"/></xsl:call-template>
          <xsl:call-template name="identifierCell"><xsl:with-param name="student" select="$student"/><xsl:with-param name="attrib" select="'@StudentId'"/><xsl:with-param name="position" select="2"/></xsl:call-template>
          <xsl:call-template name="identifierCell"><xsl:with-param name="student" select="$student"/><xsl:with-param name="attrib" select="'@RemoteId'"/><xsl:with-param name="position" select="3"/></xsl:call-template>
        </xsl:otherwise>
      </xsl:choose>
      <td class="xl105" style="{$noBorder}"><xsl:value-of select="@Total"/></td>
      <td class="xl106" style="{$noBorder}"><xsl:value-of select="@Perform"/></td>
      <td class="xl106" style="{$noBorder}"><xsl:value-of select="@Partic"/></td>
      <xsl:for-each select="$questions">
        <xsl:variable name="q" select="$student/qr/q[@id = current()/@id][1]"/>
        <xsl:variable name="class">
          <xsl:call-template name="answerClass">
            <xsl:with-param name="shown" select="$q/@score"/>
            <xsl:with-param name="icr" select="$q/@icr"/>
            <xsl:with-param name="correctAnswer" select="@CorrectAnswer"/>
            <xsl:with-param name="red" select="'xl107'"/>
            <xsl:with-param name="black" select="'xl106'"/>
          </xsl:call-template>
        </xsl:variable>
        <td class="{$class}" style="{$noBorder}"><xsl:value-of select="$q/@score"/></td>
      </xsl:for-each>
      <td></td>
    </tr>
  </xsl:template>

  <xsl:template name="identifierCell">
    <xsl:param name="student"/>
    <xsl:param name="attrib"/>
    <xsl:param name="position"/>
    <td>
      <xsl:attribute name="class">
        <xsl:choose>
          <xsl:when test="$position = 2">xl104</xsl:when>
          <xsl:otherwise>xl95</xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:if test="$position &gt; 1"><xsl:attribute name="style"><xsl:value-of select="$noBorder"/></xsl:attribute></xsl:if>
      <xsl:choose>
        <xsl:when test="$attrib = '@name'"><xsl:value-of select="$student/@name"/></xsl:when>
        <xsl:when test="$attrib = '@StudentId'"><xsl:value-of select="$student/@StudentId"/></xsl:when>
        <xsl:when test="$attrib = '@RemoteId'"><xsl:value-of select="$student/@RemoteId"/></xsl:when>
      </xsl:choose>
    </td>
  </xsl:template>
</xsl:stylesheet>
