// What the histogram and the list chart share: the chart's size, the answers
// marked correct, the bins' colours and the bridge's calls and gestures that
// work alike on both. Each page's script draws its chart and defines
// recolour(), which the marking calls here use.

var height = 300, width = 400;
var paddingBottom = 20;
var transitionDuration = 300;
var chartColor = true;
var answers = new set();
var chartData = [];
var totalVotes = 0;
var vAxisData = ["0%", "20%", "40%", "60%", "80%", "100%"];

function key(d) {
    return d.key;
}

function share(value, of) {
    return value / (of > 0 ? of : 1);
}

function binColor(d) {
    if (answers.isEmpty())
        return chartColor ? "RoyalBlue" : "darkgrey";
    if (answers.has(d.key))
        return chartColor ? "limegreen" : "grey";
    return chartColor ? "darkred" : "lightgrey";
}

// The colour of the text naming a bin.
function binKeyColor(binKey) {
    if (answers.has(binKey))
        return chartColor ? "limegreen" : "black";
    return chartColor ? "black" : "grey";
}

function moving(selection) {
    return selection.transition().duration(transitionDuration).ease("linear");
}

// ---- Called by the application ----

function updateTotalVotes(n) {
    totalVotes = n;
}

function setColor(color) {
    chartColor = !!color;
}

function setBin(key) {
    answers.add(key, true);
    recolour();
}

function unsetBin(key) {
    answers.remove(key);
    recolour();
}

function loadAnswer(key) {
    answers.add(key, true);
}

function loadDemographicsQuestion(id) {
}

// ---- Gestures ----

function correctAnswerClicked() {
    callback.callbackEmptyCorrectAnswer();
}

function compareClicked() {
    callback.callbackCompare();
}

function precisionClicked(n) {
    answers.clear();
    recolour();
    callback.callbackPrecision(n);
}
