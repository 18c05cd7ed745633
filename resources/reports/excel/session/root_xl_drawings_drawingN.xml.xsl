<?xml version="1.0" encoding="UTF-8"?>
<!-- A question drawing: the screen image and the result chart side by side
     under the figures, each only when the data names its file. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
                xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"
                xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
                xmlns:a14="http://schemas.microsoft.com/office/drawing/2010/main">
  <xsl:output method="xml" encoding="UTF-8" standalone="yes" indent="yes"/>
  <xsl:param name="QN" select="'Q0'"/>

  <xsl:template match="/">
    <xsl:variable name="q" select="/ROOT/SESSION/QUESTIONS/question[@id = concat('q', $QN)]"/>
    <xdr:wsDr>
      <xsl:if test="string($q/@file) != ''">
        <xdr:twoCellAnchor>
          <xdr:from><xdr:col>0</xdr:col><xdr:colOff>76200</xdr:colOff><xdr:row>13</xdr:row><xdr:rowOff>12700</xdr:rowOff></xdr:from>
          <xdr:to><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>31</xdr:row><xdr:rowOff>152400</xdr:rowOff></xdr:to>
          <xdr:pic>
            <xdr:nvPicPr>
              <xdr:cNvPr id="2049" name="Picture 1"/>
              <xdr:cNvPicPr><a:picLocks noChangeAspect="1"/></xdr:cNvPicPr>
            </xdr:nvPicPr>
            <xdr:blipFill>
              <a:blip r:embed="rId1"/>
              <a:srcRect/>
              <a:stretch><a:fillRect/></a:stretch>
            </xdr:blipFill>
            <xdr:spPr bwMode="auto">
              <a:xfrm><a:off x="76200" y="2730500"/><a:ext cx="6781800" cy="3797300"/></a:xfrm>
              <a:prstGeom prst="rect"><a:avLst/></a:prstGeom>
              <a:noFill/>
              <a:ln><a:noFill/></a:ln>
              <a:extLst>
                <a:ext uri="{{909E8E84-426E-40DD-AFC4-6F175D3DCCD1}}">
                  <a14:hiddenFill><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill></a14:hiddenFill>
                </a:ext>
                <a:ext uri="{{91240B29-F687-4F45-9708-019B960494DF}}">
                  <a14:hiddenLine w="9525">
                    <a:solidFill><a:srgbClr val="808080"/></a:solidFill>
                    <a:miter lim="800000"/>
                    <a:headEnd/>
                    <a:tailEnd/>
                  </a14:hiddenLine>
                </a:ext>
                <a:ext uri="{{AF507438-7753-43E0-B8FC-AC1667EBCBE1}}">
                  <a14:hiddenEffects>
                    <a:effectLst>
                      <a:outerShdw dist="35921" dir="2700000" algn="ctr" rotWithShape="0">
                        <a:srgbClr val="808080"/>
                      </a:outerShdw>
                    </a:effectLst>
                  </a14:hiddenEffects>
                </a:ext>
              </a:extLst>
            </xdr:spPr>
          </xdr:pic>
          <xdr:clientData/>
        </xdr:twoCellAnchor>
      </xsl:if>
      <xsl:if test="string($q/@cFile) != ''">
        <xdr:twoCellAnchor editAs="oneCell">
          <xdr:from><xdr:col>4</xdr:col><xdr:colOff>120981</xdr:colOff><xdr:row>13</xdr:row><xdr:rowOff>12700</xdr:rowOff></xdr:from>
          <xdr:to><xdr:col>8</xdr:col><xdr:colOff>277800</xdr:colOff><xdr:row>31</xdr:row><xdr:rowOff>25400</xdr:rowOff></xdr:to>
          <xdr:pic>
            <xdr:nvPicPr>
              <xdr:cNvPr id="2" name="Picture 1"/>
              <xdr:cNvPicPr><a:picLocks noChangeAspect="1"/></xdr:cNvPicPr>
            </xdr:nvPicPr>
            <xdr:blipFill>
              <a:blip r:embed="rId2"/>
              <a:stretch><a:fillRect/></a:stretch>
            </xdr:blipFill>
            <xdr:spPr>
              <a:xfrm><a:off x="6978981" y="2730500"/><a:ext cx="5025672" cy="3670300"/></a:xfrm>
              <a:prstGeom prst="rect"><a:avLst/></a:prstGeom>
            </xdr:spPr>
          </xdr:pic>
          <xdr:clientData/>
        </xdr:twoCellAnchor>
      </xsl:if>
    </xdr:wsDr>
  </xsl:template>
</xsl:stylesheet>
