import QtQuick 2.3
import "rollcallLogic.js" as Logic

// The roll-call board. The window calls the functions below by name and
// learns the page numbers through rollcallGUIcallback.getPageInfo.
//
// The board is laid out at the size it is shown at, one scene pixel to a
// screen pixel, so the cards keep their size and their texts stay readable.
// When the view changes the size of this item, the board in front of the
// class is laid out again for the cells that now fit.
Item {
    id: root

    width: 1400
    height: 600

    onWidthChanged: Logic.relayout()
    onHeightChanged: Logic.relayout()

    Rectangle {
        id: rollcallGrid
        objectName: "rollcallGrid"
        property int cardWidth: 210
        property int cardHeight: 80
        anchors.fill: parent
        color: "grey"
    }

    function setDisplayAllStudents(display) {
        Logic.setDisplayAll(display);
    }

    function setCardDimension(newCardHeight) {
        rollcallGrid.cardHeight = newCardHeight;
    }

    function prepareGrid(newWidth, newHeight) {
        root.width = newWidth;
        root.height = newHeight;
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
