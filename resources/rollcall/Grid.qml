import QtQuick 2.3
import "rollcallLogic.js" as Logic

// The roll-call board. The window calls the functions below by name and
// learns the page numbers through rollcallGUIcallback.getPageInfo.
//
// The board's size in cards follows the scene size that prepareGrid gives,
// not the window: the scene is scaled to fit whatever size the view makes
// this item, so the number of cards per page stays that of the scene.
Item {
    id: root

    width: 1400
    height: 600

    property real sceneWidth: 1400
    property real sceneHeight: 600

    Item {
        id: scene
        objectName: "scene"
        width: root.sceneWidth
        height: root.sceneHeight
        anchors.centerIn: parent
        scale: (root.width > 0 && root.height > 0 && width > 0 && height > 0)
               ? Math.min(root.width / width, root.height / height) : 1

        Rectangle {
            id: rollcallGrid
            objectName: "rollcallGrid"
            property int cardWidth: 210
            property int cardHeight: 80
            anchors.fill: parent
            color: "grey"
        }
    }

    function setDisplayAllStudents(display) {
        Logic.setDisplayAll(display);
    }

    function setCardDimension(newCardHeight) {
        rollcallGrid.cardHeight = newCardHeight;
    }

    function prepareGrid(newWidth, newHeight) {
        root.sceneWidth = newWidth;
        root.sceneHeight = newHeight;
    }

    function loadData(student) {
        Logic.addStudent(student);
    }

    function showData() {
        Logic.startRollCall();
    }

    function registerRemote(code, clickerID) {
        Logic.registerStudent(code, clickerID);
    }

    function unRegisterRemote(clickerID) {
        Logic.unRegisterStudent(clickerID);
    }

    function changePage() {
        Logic.changePage();
    }

    function clearData() {
        Logic.clear();
    }

    // The card in a cell (cells numbered column by column), or null.
    function cardAt(cell) {
        return Logic.cardAt(cell);
    }

    // The code of every cell's card, "" for an empty cell.
    function boardCodes() {
        return Logic.boardCodes();
    }
}
