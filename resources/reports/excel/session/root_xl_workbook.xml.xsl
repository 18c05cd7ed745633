<?xml version="1.0" encoding="UTF-8"?>
<!-- The workbook: the summary sheet, then one sheet per question under the
     sheet name the data gives (a question's own name may not be one). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
                xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
  <xsl:output method="xml" encoding="UTF-8" standalone="yes" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>

  <xsl:template match="/">
    <workbook>
      <fileVersion appName="xl" lastEdited="5" lowestEdited="5" rupBuild="24030"/>
      <workbookPr showInkAnnotation="0" autoCompressPictures="0"/>
      <bookViews>
        <workbookView xWindow="0" yWindow="0" windowWidth="25500" windowHeight="14520" tabRatio="614"/>
      </bookViews>
      <sheets>
        <sheet name="Session - Summary" sheetId="1" r:id="rId1"/>
        <xsl:for-each select="/ROOT/SESSION/QUESTIONS/question">
          <sheet name="{@sheet}" sheetId="{position() + 1}" r:id="rId{position() + 1}"/>
        </xsl:for-each>
      </sheets>
      <!-- The cached values are ours; recalculating on load keeps them honest. -->
      <calcPr calcId="140001" concurrentCalc="0" fullCalcOnLoad="1"/>
    </workbook>
  </xsl:template>
</xsl:stylesheet>
