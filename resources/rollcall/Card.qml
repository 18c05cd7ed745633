import QtQuick 2.3

// One student's card: surname, name and ID at the top left, the roll-call
// code (or the registered remote's ID) at the bottom right. Laid out by the
// fonts' own metrics: each line of the top block is one line, elided when
// long, and the code takes the room left below it, its type shrunk to fit,
// so no line runs under another with any font.
Item {
    id: card

    property bool spawned: false
    property string nameLabel: ""
    property string surnameLabel: ""
    property string idLabel: ""
    property string codeLabel: ""
    property string clickerIDLabel: ""

    property color cardColor: "white"
    property color cardColorRegistered: "lightgrey"
    property color cardColorRegisterFlash: "lightgreen"
    property color cardColorUnregFlash: "red"
    property color textColor: "black"
    property color textColorFlash: "white"
    property color textColorRegistered: "dimgrey"
    property color textCodeColor: "darkslateblue"

    // True from a flash until its fade has ended; the texts are white
    // meanwhile and take their state's colours again afterwards, so an
    // unregistered card is readable once it is white again.
    property bool flashing: false
    readonly property bool registered: state === "registered"
    readonly property color currentTextColor: flashing ? textColorFlash
                                                       : (registered ? textColorRegistered : textColor)
    readonly property color currentCodeColor: flashing ? textColorFlash
                                                       : (registered ? textColorRegistered : textCodeColor)

    function getCode() {
        return codeLabel;
    }

    function setCode(code) {
        codeLabel = code;
        clickerIDLabel = "";
    }

    function setClickerID(clickerID) {
        clickerIDLabel = clickerID;
    }

    function changeRegistration() {
        console.log("changeRegistration", codeLabel);
        return true;
    }

    function changeStatus(status) {
        fade.stop();
        flashing = true;
        cardGeometry.color = status ? cardColorRegisterFlash : cardColorUnregFlash;
        state = status ? "registered" : "";
        fade.to = status ? cardColorRegistered : cardColor;
        fade.start();
    }

    states: [
        State {
            name: "registered"
        }
    ]

    ColorAnimation {
        id: fade
        target: cardGeometry
        property: "color"
        duration: 1000
        onStopped: card.flashing = false
    }

    Behavior on y {
        SpringAnimation {
            spring: 2
            damping: 0.2
        }
    }

    Behavior on x {
        enabled: card.spawned
        SpringAnimation {
            spring: 2
            damping: 0.2
        }
    }

    Rectangle {
        id: cardGeometry
        objectName: "cardGeometry"
        anchors.fill: parent
        anchors.margins: 5
        radius: 10
        border.color: "black"
        border.width: 3
        clip: true
        color: card.cardColor

        Text {
            id: surnameText
            objectName: "surnameText"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: 10
            anchors.leftMargin: 10
            anchors.rightMargin: 7
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.family: "Helvetica"
            font.pointSize: 16
            color: card.currentTextColor
            text: card.surnameLabel
        }

        Text {
            id: nameText
            objectName: "nameText"
            anchors.top: surnameText.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: 5
            anchors.leftMargin: 10
            anchors.rightMargin: 7
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: card.currentTextColor
            text: card.nameLabel
        }

        Text {
            id: idText
            objectName: "idText"
            anchors.top: nameText.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 10
            anchors.rightMargin: 7
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: card.currentTextColor
            text: card.idLabel
        }

        Text {
            id: codeText
            objectName: "codeText"
            anchors.top: idText.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottomMargin: 5
            anchors.leftMargin: 10
            anchors.rightMargin: 7
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignBottom
            wrapMode: Text.NoWrap
            textFormat: Text.PlainText
            font.pointSize: 18
            fontSizeMode: Text.Fit
            minimumPointSize: 6
            color: card.currentCodeColor
            text: card.clickerIDLabel !== "" ? "ID:" + card.clickerIDLabel : card.codeLabel
        }
    }
}
