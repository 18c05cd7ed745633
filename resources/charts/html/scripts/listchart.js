// The list chart of the numeric and short-answer pages: horizontal bars, at
// most five at a time, one per answer, with the answer text on the left,
// percentage and count right of the bar and a scroll handle when there are
// more answers. The application chooses the five answers; the page draws
// them and reports zoom and drag gestures. Answer texts are set with
// .text(), never parsed as markup. leftPaddingPerChar comes from the page's
// model script; the shared parts are in bins.js.

var paddingTop = 0, paddingLeft = 35, paddingRight = 15;
var leftPaddingMinimum = 5;
var binSpace = 15;
var outgoingPos = 150;
var maxNumberOfBinsShown = 5;
var maxScrollBarWidth = 8;
var shiftLabelX = 5;
var etiqueteSystematicShift = 10;
var percVoteSpace = 15;
var rightEtiqueteShift = "0.5em", leftEtiqueteShift = "-3.0em", etiqueteShiftPivot = 0.8;
var scrollDirection = "F";
var yDragNotDefined = -999999;
var yDrag = yDragNotDefined;
var currentIndex = 0, scrollEnd = 0, binSize = 0, scrollBarWidth = 0;

var svg = null, plot = null, layers = null;

function plotWidth() {
    return width - paddingLeft - paddingRight;
}

function plotHeight() {
    return height - paddingTop - paddingBottom;
}

function percentText(d) {
    return Math.round(100 * share(d.value, totalVotes)) + "%";
}

function countText(d) {
    return "(" + d.value + ")";
}

function labelColor(d) {
    return binKeyColor(d.key);
}

function handleScale() {
    return d3.scale.linear().domain([0, binSize > 0 ? binSize : 1]).range([paddingTop, height - paddingBottom]);
}

// ---- Drag of the scroll handle ----

function dragMoved(y) {
    if (yDrag === yDragNotDefined) {
        yDrag = y;
        return;
    }
    var s = handleScale();
    var delta = (s(scrollEnd) - s(currentIndex)) / maxNumberOfBinsShown;
    if (!(delta > 0))
        return;
    var indexDelta = Math.floor((y - yDrag) / delta);
    if (callback)
        callback.callbackDragScroll(indexDelta);
}

function dragEnded() {
    yDrag = yDragNotDefined;
    if (callback)
        callback.callbackStopDragScroll();
}

// ---- Drawing ----

function removeDrawing() {
    d3.select("#chart").selectAll("svg").remove();
    svg = plot = layers = null;
}

function drawBackground() {
    var back = layers.back;
    back.append("line").attr("class", "frame").style("stroke", "black")
        .attr("x1", paddingLeft).attr("y1", paddingTop).attr("x2", width - paddingRight).attr("y2", paddingTop);
    back.append("line").attr("class", "frame").style("stroke", "black")
        .attr("x1", width - paddingRight).attr("y1", paddingTop)
        .attr("x2", width - paddingRight).attr("y2", height - paddingBottom);
    back.append("line").attr("class", "frame").style("stroke", "black")
        .attr("x1", paddingLeft).attr("y1", paddingTop).attr("x2", paddingLeft).attr("y2", height - paddingBottom);

    var step = plotWidth() / (vAxisData.length - 1);
    vAxisData.forEach(function (label, i) {
        if (i === 0)
            return;
        back.append("rect").attr("class", "background").style("fill", "whitesmoke")
            .attr("x", paddingLeft + i * step - plotWidth() / 10).attr("y", paddingTop)
            .attr("width", plotWidth() / 10).attr("height", plotHeight());
    });
    var scale = d3.scale.linear().domain([0, vAxisData.length - 1]).range([paddingLeft, width - paddingRight]);
    var axis = d3.svg.axis().scale(scale).orient("bottom").tickValues(d3.range(vAxisData.length))
        .tickFormat(function (d) { return vAxisData[d]; });
    back.append("g").attr("class", "yscale").attr("transform", "translate(0," + (height - paddingBottom) + ")")
        .call(axis);

    var drag = d3.behavior.drag()
        .on("drag", function () { dragMoved(d3.event.y); })
        .on("dragend", dragEnded);
    layers.handle.append("rect").attr("class", "scroll").attr("rx", 4).attr("ry", 4)
        .style("stroke", "#555").style("fill", "#555")
        .attr("x", width - paddingRight - scrollBarWidth / 2).attr("y", paddingTop)
        .attr("width", scrollBarWidth).attr("height", 0).call(drag);

    var zoom = d3.behavior.zoom().on("zoom", function () {
        if (callback)
            callback.callbackScrollEvent(d3.event.scale);
    });
    layers.pane.append("rect").attr("class", "pane").attr("x", paddingLeft).attr("y", paddingTop)
        .attr("width", plotWidth()).attr("height", plotHeight()).call(zoom);
}

function update() {
    if (!layers)
        return;
    var n = Math.max(chartData.length, 1);
    var length = d3.scale.linear().domain([0, totalVotes > 0 ? totalVotes : 1])
        .range([paddingLeft, width - paddingRight]);
    var position = d3.scale.linear().domain([0, n]).rangeRound([paddingTop, height - paddingBottom]);
    var barWidth = plotHeight() / n - binSpace;
    var enterY = scrollDirection === "F" ? height + outgoingPos : -outgoingPos;
    var exitY = scrollDirection === "F" ? -outgoingPos : height + outgoingPos;
    var shownSum = d3.sum(chartData, function (d) { return d.value; });
    function barY(d, i) { return position(i) + binSpace / 2; }
    function barLength(d) { return Math.max(length(d.value) - paddingLeft, 0); }
    function middle(d, i) { return barY(d, i) + barWidth / 2; }
    function textShift(d) { return share(d.value, shownSum) > etiqueteShiftPivot ? leftEtiqueteShift : rightEtiqueteShift; }
    function clicked(d) {
        if (callback)
            callback.callbackCorrectAnswer(d.key, d.value);
    }

    var texts = layers.keys.selectAll("text.xAxis").data(chartData, key);
    texts.enter().append("text").attr("class", "xAxis").attr("text-anchor", "end").attr("dy", "0.35em")
        .attr("x", paddingLeft - shiftLabelX).attr("y", enterY).on("click", clicked);
    texts.text(key).style("fill", labelColor);
    moving(texts).attr("x", paddingLeft - shiftLabelX).attr("y", middle);
    moving(texts.exit()).attr("y", exitY).remove();

    var s = handleScale();
    scrollEnd = Math.min(currentIndex + maxNumberOfBinsShown, binSize);
    layers.handle.select("rect.scroll").attr("x", width - paddingRight - scrollBarWidth / 2)
        .attr("width", scrollBarWidth).attr("y", s(currentIndex))
        .attr("height", Math.max(s(scrollEnd) - s(currentIndex), 0));

    var bars = layers.bars.selectAll("rect.bin").data(chartData, key);
    bars.enter().append("rect").attr("class", "bin").style("stroke", "black")
        .attr("x", paddingLeft).attr("y", enterY).attr("width", barLength).attr("height", barWidth)
        .attr("fill", binColor).on("click", clicked);
    moving(bars).attr("x", paddingLeft).attr("y", barY).attr("width", barLength).attr("height", barWidth)
        .attr("fill", binColor);
    moving(bars.exit()).attr("y", exitY).remove();

    var labels = layers.labels.selectAll("g.bins").data(chartData, key);
    var entering = labels.enter().append("g").attr("class", "bins")
        .attr("transform", function (d) {
            return "translate(" + (paddingLeft + barLength(d) + etiqueteSystematicShift) + "," + enterY + ")";
        });
    entering.append("text").attr("class", "perc").on("click", clicked);
    entering.append("text").attr("class", "votes").attr("y", percVoteSpace).on("click", clicked);
    moving(labels).attr("transform", function (d, i) {
        return "translate(" + (paddingLeft + barLength(d) + etiqueteSystematicShift) + "," + middle(d, i) + ")";
    });
    labels.select("text.perc").text(percentText).attr("dx", textShift);
    labels.select("text.votes").text(countText).attr("dx", textShift);
    moving(labels.exit()).attr("transform", function (d) {
        return "translate(" + paddingLeft + "," + exitY + ")";
    }).remove();
}

function recolour() {
    if (!layers)
        return;
    layers.bars.selectAll("rect.bin").transition("colour").duration(transitionDuration).attr("fill", binColor);
    layers.keys.selectAll("text.xAxis").transition("colour").duration(transitionDuration)
        .style("fill", labelColor);
}

// ---- Called by the application ----

function init() {
    removeDrawing();
    svg = d3.select("#chart").append("svg").attr("class", "chart").attr("width", "100%").attr("height", "90%")
        .attr("viewBox", "0 0 " + width + " " + height);
    plot = svg.append("g");
    // Bars above the background, the frame, the handle and the pane; texts
    // above the bars.
    layers = {
        back: plot.append("g").attr("class", "backLayer"),
        handle: plot.append("g").attr("class", "handleLayer"),
        pane: plot.append("g").attr("class", "paneLayer"),
        bars: plot.append("g").attr("class", "barLayer"),
        keys: plot.append("g").attr("class", "keyLayer"),
        labels: plot.append("g").attr("class", "labelLayer")
    };
    drawBackground();
}

function clear() {
    removeDrawing();
    chartData = [];
    totalVotes = 0;
    scrollBarWidth = 0;
    answers.clear();
}

function updateCurrentIndex(index, totalBinSize) {
    currentIndex = parseInt(index, 10) || 0;
    binSize = parseInt(totalBinSize, 10) || 0;
    scrollBarWidth = binSize > maxNumberOfBinsShown ? maxScrollBarWidth : 0;
}

function updateData(data, maxlength) {
    if (maxlength === undefined)
        maxlength = 4;
    var wanted = maxlength * leftPaddingPerChar + leftPaddingMinimum;
    if (paddingLeft !== wanted || !layers) {
        removeDrawing();
        paddingLeft = wanted;
        init();
    }
    chartData = data;
    update();
}

function setScrollDirection(d) {
    scrollDirection = d === "F" ? "F" : "B";
}

function loadPrecision(num) {
    uncheckMenuItem("#Characters");
    checkMenuItem(menuItem("Characters", num));
}

// ---- Gestures ----

function histogramClicked() {
    callback.callbackHistogram();
}
