<?xml version="1.0" encoding="UTF-8"?>
<!-- The head of the summary pages, in the form spreadsheet programs write
     for web pages: metas, the file list link and the style element. Every
     text of the data goes out through value-of, escaped. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <!-- fileList: the page folder's file list, none when the report delivers
       none; margins: the @page rule's margins; classes: the page's cell
       classes. -->
  <xsl:template name="pageHead">
    <xsl:param name="fileList"/>
    <xsl:param name="margins"/>
    <xsl:param name="classes"/>
    <head>
      <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
      <meta name="ProgId" content="Excel.Sheet"/>
      <meta name="Generator" content="Microsoft Excel 14"/>
      <xsl:if test="$fileList != ''"><link rel="File-List" href="{$fileList}"/></xsl:if>
      <style>
        <xsl:text>
table {mso-displayed-decimal-separator:"\."; mso-displayed-thousand-separator:"\,";}
</xsl:text>
        <xsl:value-of select="$margins"/>
        <xsl:text>
.style0 {mso-number-format:General; text-align:general; vertical-align:bottom; white-space:nowrap;
  mso-rotate:0; mso-background-source:auto; mso-pattern:auto; color:windowtext; font-size:10.0pt;
  font-weight:400; font-style:normal; text-decoration:none; font-family:Arial; mso-generic-font-family:auto;
  mso-font-charset:0; border:none; mso-protection:locked visible; mso-style-name:Normal; mso-style-id:0;}
.style43 {color:blue; font-size:10.0pt; font-weight:400; font-style:normal; text-decoration:underline;
  text-underline-style:single; font-family:Arial; mso-generic-font-family:auto; mso-font-charset:0;
  mso-style-name:Hyperlink; mso-style-id:8;}
a:link {color:blue; font-size:10.0pt; font-weight:400; font-style:normal; text-decoration:underline;
  text-underline-style:single; font-family:Arial; mso-generic-font-family:auto; mso-font-charset:0;}
a:visited {color:purple; font-size:10.0pt; font-weight:400; font-style:normal; text-decoration:underline;
  text-underline-style:single; font-family:Arial; mso-generic-font-family:auto; mso-font-charset:0;}
td {mso-style-parent:style0; padding:0px; mso-ignore:padding; color:windowtext; font-size:10.0pt;
  font-weight:400; font-style:normal; text-decoration:none; font-family:Arial; mso-generic-font-family:auto;
  mso-font-charset:0; mso-number-format:General; text-align:general; vertical-align:bottom; border:none;
  mso-background-source:auto; mso-pattern:auto; mso-protection:locked visible; white-space:nowrap;
  mso-rotate:0;}
</xsl:text>
        <xsl:value-of select="$classes"/>
      </style>
    </head>
  </xsl:template>

  <!-- A cell of text: class, then the text (empty for none). -->
  <xsl:template name="td">
    <xsl:param name="class"/>
    <xsl:param name="value" select="''"/>
    <xsl:param name="style" select="''"/>
    <xsl:param name="colspan" select="''"/>
    <td class="{$class}">
      <xsl:if test="$colspan != ''"><xsl:attribute name="colspan"><xsl:value-of select="$colspan"/></xsl:attribute></xsl:if>
      <xsl:if test="$style != ''"><xsl:attribute name="style"><xsl:value-of select="$style"/></xsl:attribute></xsl:if>
      <xsl:value-of select="$value"/>
    </td>
  </xsl:template>
</xsl:stylesheet>
