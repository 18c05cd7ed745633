<?xml version="1.0" encoding="UTF-8"?>
<!-- The student summary workbook: one sheet. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
                xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
  <xsl:output method="xml" encoding="UTF-8" standalone="yes" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>

  <xsl:template match="/">
    <workbook>
      <fileVersion appName="xl" lastEdited="5" lowestEdited="5" rupBuild="22810"/>
      <workbookPr showInkAnnotation="0" autoCompressPictures="0"/>
      <bookViews>
        <workbookView xWindow="160" yWindow="0" windowWidth="25600" windowHeight="19820" tabRatio="690"/>
      </bookViews>
      <sheets>
        <sheet name="Student List" sheetId="1" r:id="rId1"/>
      </sheets>
      <calcPr calcId="140001" concurrentCalc="0"/>
    </workbook>
  </xsl:template>
</xsl:stylesheet>
