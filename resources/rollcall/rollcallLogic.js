// The board of the roll-call scene: which students go on which page, and
// the marks of registered remotes. Shares the scope of Grid.qml, whose
// rollcallGrid holds the cards.

var displayAllCards = true;
var maxColumn = 10;
var maxRow = 30;
var maxIndex = 300;
var currentIndex = 0;
var minVisual = 0;
var board = new Array(maxIndex);
var students = [];
var component = null;
// A board is up: from the first start to the clearing.
var started = false;

function setDisplayAll(display) {
    displayAllCards = display;
}

function addStudent(student) {
    student.visual = minVisual;
    student.registered = false;
    student.clickerID = "";
    students.push(student);
}

function needToDisplay(student) {
    if (student.visual > minVisual)
        return false;
    return displayAllCards || !student.registered;
}

function getCurrentStudentIndex() {
    for (var i = currentIndex; i < students.length; ++i) {
        if (needToDisplay(students[i])) {
            currentIndex = i + 1;
            return i;
        }
    }
    currentIndex += 1;
    return -1;
}

function destroyCards() {
    for (var i = 0; i < board.length; ++i) {
        if (board[i])
            board[i].destroy();
        board[i] = null;
    }
}

function createBlock(column, row) {
    var cell = column * maxRow + row;
    board[cell] = null;
    if (component === null)
        component = Qt.createComponent("Card.qml");
    if (component.status !== Component.Ready) {
        console.log("error loading block component", component.errorString());
        return;
    }
    var index = getCurrentStudentIndex();
    if (index < 0)
        return;
    var student = students[index];
    student.visual += 1;
    var card = component.createObject(rollcallGrid, {
        "x": column * rollcallGrid.cardWidth,
        "width": rollcallGrid.cardWidth,
        "height": rollcallGrid.cardHeight,
        "nameLabel": student.name,
        "surnameLabel": student.surname,
        "idLabel": student.id,
        "codeLabel": student.code
    });
    if (card === null) {
        console.log("error creating block", component.errorString());
        return;
    }
    card.y = row * rollcallGrid.cardHeight;
    card.spawned = true;
    board[cell] = card;
    if (student.registered)
        changeCardStatus(student.code, student.clickerID, true);
}

// Column by column, so students run down the first column, then the next.
function fillBoard() {
    for (var column = 0; column < maxColumn; ++column) {
        for (var row = 0; row < maxRow; ++row)
            createBlock(column, row);
    }
    if (typeof rollcallGUIcallback !== "undefined" && rollcallGUIcallback)
        rollcallGUIcallback.getPageInfo(findLastIndex(), findTotalStudentsToVisualize(), students.length,
                                        maxIndex);
}

function sizeBoard() {
    maxColumn = Math.max(0, Math.floor(rollcallGrid.width / rollcallGrid.cardWidth));
    maxRow = Math.max(0, Math.floor(rollcallGrid.height / rollcallGrid.cardHeight));
    maxIndex = maxColumn * maxRow;
    board = new Array(maxIndex);
}

function startRollCall() {
    for (var i = 0; i < students.length; ++i)
        students[i].visual = 0;
    destroyCards();
    sizeBoard();
    currentIndex = 0;
    started = true;
    fillBoard();
}

// The board's size changed: the page shown is laid out again from its
// first student, for as many cells as fit now. Its students are taken off
// first, so the page stays the same pass.
function relayout() {
    if (!started)
        return;
    var columns = Math.max(0, Math.floor(rollcallGrid.width / rollcallGrid.cardWidth));
    var rows = Math.max(0, Math.floor(rollcallGrid.height / rollcallGrid.cardHeight));
    if (columns === maxColumn && rows === maxRow)
        return;
    var first = -1;
    for (var i = 0; i < board.length; ++i) {
        if (!board[i])
            continue;
        var s = studentIndexOf(board[i].getCode());
        if (s < 0)
            continue;
        if (first < 0)
            first = s;
        students[s].visual -= 1;
    }
    destroyCards();
    sizeBoard();
    currentIndex = first < 0 ? 0 : first;
    fillBoard();
}

function studentIndexOf(code) {
    for (var s = 0; s < students.length; ++s) {
        if (students[s].code === code)
            return s;
    }
    return -1;
}

function findMinVisual() {
    minVisual = 100;
    for (var i = 0; i < students.length; ++i) {
        if (students[i].registered !== true && students[i].visual < minVisual)
            minVisual = students[i].visual;
    }
}

function changePage() {
    destroyCards();
    findMinVisual();
    currentIndex = 0;
    fillBoard();
}

function findLastIndex() {
    for (var i = 0; i < board.length; ++i) {
        if (board[i])
            return Math.max(0, studentIndexOf(board[i].getCode()));
    }
    return 0;
}

function findTotalStudentsToVisualize() {
    var count = 0;
    for (var i = 0; i < students.length; ++i) {
        if (students[i].registered !== true)
            ++count;
    }
    return count;
}

function changeCardStatus(code, clickerID, status) {
    for (var i = 0; i < board.length; ++i) {
        var card = board[i];
        if (!card || card.getCode() !== code)
            continue;
        if (status)
            card.setClickerID(clickerID);
        else
            card.setCode(code);
        card.changeStatus(status);
    }
}

function unRegisterStudent(clickerID) {
    for (var i = 0; i < students.length; ++i) {
        var student = students[i];
        if (student.clickerID === clickerID && clickerID !== "") {
            changeCardStatus(student.code, clickerID, false);
            student.clickerID = "";
            student.registered = false;
            student.visual = minVisual + 1;
            return;
        }
    }
}

function registerStudent(code, clickerID) {
    unRegisterStudent(clickerID);
    for (var i = 0; i < students.length; ++i) {
        var student = students[i];
        if (student.code === code) {
            student.clickerID = clickerID;
            student.registered = true;
            changeCardStatus(code, clickerID, true);
            return;
        }
    }
}

function clear() {
    students = [];
    started = false;
    destroyCards();
}

function cardAt(cell) {
    return cell >= 0 && cell < board.length && board[cell] ? board[cell] : null;
}

function boardCodes() {
    var codes = [];
    for (var i = 0; i < board.length; ++i)
        codes.push(board[i] ? board[i].getCode() : "");
    return codes;
}
