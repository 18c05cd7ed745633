<?xml version="1.0" encoding="UTF-8"?>
<!-- What the summary page and the question pages share: the head, the
     legend's lines, cells. Every text of the data goes out through
     value-of, escaped, so a name cannot add markup to a page. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:str="http://exslt.org/strings" exclude-result-prefixes="str">

  <xsl:variable name="nbsp" select="'&#160;'"/>

  <xsl:template name="leadingComment">
    <xsl:comment>based on updated Html Report PRD on 12/09/2015</xsl:comment>
  </xsl:template>

  <!-- ns: the namespace of the page's elements (the main page has one). -->
  <xsl:template name="metas">
    <xsl:param name="ns" select="''"/>
    <xsl:element name="meta" namespace="{$ns}">
      <xsl:attribute name="http-equiv">Content-Type</xsl:attribute>
      <xsl:attribute name="content">text/html; charset=macintosh</xsl:attribute>
    </xsl:element>
    <xsl:element name="meta" namespace="{$ns}">
      <xsl:attribute name="name">ProgId</xsl:attribute>
      <xsl:attribute name="content">Excel.Sheet</xsl:attribute>
    </xsl:element>
    <xsl:element name="meta" namespace="{$ns}">
      <xsl:attribute name="name">Generator</xsl:attribute>
      <xsl:attribute name="content">Microsoft Excel 14</xsl:attribute>
    </xsl:element>
  </xsl:template>

  <xsl:template name="pageHead">
    <head>
      <xsl:call-template name="metas"/>
      <!-- The main page as delivered: the report's base name beside the folder. -->
      <link id="Main-File" rel="Main-File">
        <xsl:attribute name="href">
          <xsl:text>../</xsl:text>
          <xsl:call-template name="url"><xsl:with-param name="path" select="$filename"/></xsl:call-template>
          <xsl:text>.htm</xsl:text>
        </xsl:attribute>
      </link>
      <link rel="File-List" href="filelist.xml"/>
      <link rel="Stylesheet" href="stylesheet.css"/>
      <style>
        <xsl:comment>table {mso-displayed-decimal-separator:"\."; mso-displayed-thousand-separator:"\,";} @page {margin:.98in .75in .98in .75in; mso-header-margin:.51in; mso-footer-margin:.51in;}</xsl:comment>
      </style>
      <!-- The spreadsheet program's script here only brought up the main
           page when a sheet was opened on its own; the tab strip does that. -->
      <script language="JavaScript"></script>
    </head>
  </xsl:template>

  <!-- A path the data names, as a URL: a file name may hold "%", "#" or "?". -->
  <xsl:template name="url">
    <xsl:param name="path"/>
    <xsl:value-of select="str:encode-uri(string($path), true())"/>
  </xsl:template>

  <!-- count cells of class, each holding value. -->
  <xsl:template name="cells">
    <xsl:param name="count"/>
    <xsl:param name="class"/>
    <xsl:param name="value" select="''"/>
    <xsl:param name="style" select="''"/>
    <xsl:if test="$count &gt; 0">
      <td class="{$class}">
        <xsl:if test="$style != ''"><xsl:attribute name="style"><xsl:value-of select="$style"/></xsl:attribute></xsl:if>
        <xsl:value-of select="$value"/>
      </td>
      <xsl:call-template name="cells">
        <xsl:with-param name="count" select="$count - 1"/>
        <xsl:with-param name="class" select="$class"/>
        <xsl:with-param name="value" select="$value"/>
        <xsl:with-param name="style" select="$style"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- A cell spanning n columns. -->
  <xsl:template name="spanCell">
    <xsl:param name="class" select="''"/>
    <xsl:param name="n"/>
    <xsl:param name="value" select="''"/>
    <xsl:param name="style" select="''"/>
    <td colspan="{$n}" style="mso-ignore:colspan{$style}">
      <xsl:if test="$class != ''"><xsl:attribute name="class"><xsl:value-of select="$class"/></xsl:attribute></xsl:if>
      <xsl:value-of select="$value"/>
    </td>
  </xsl:template>

  <xsl:template name="boldRed">
    <font class="font11">Bold Red</font><font class="font6"><span style="mso-spacerun:yes">&#160;</span>= incorrect</font>
  </xsl:template>

  <!-- The class of an answer's cell: red for a missing answer (shown as
       "(NR)") or a wrong one (icr "0"), but only where the question has a
       correct answer. -->
  <xsl:template name="answerClass">
    <xsl:param name="shown"/>
    <xsl:param name="icr"/>
    <xsl:param name="correctAnswer"/>
    <xsl:param name="red"/>
    <xsl:param name="black"/>
    <xsl:choose>
      <xsl:when test="string($correctAnswer) != '' and (string($shown) = '(NR)' or string($icr) = '0')"><xsl:value-of select="$red"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$black"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
