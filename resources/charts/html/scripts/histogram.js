// The histogram of a numeric question: bars side by side, one per bin, the
// bin edges as ticks under the plot, percentage and count over each bar and
// optionally the mean and standard deviation. The object drawn comes from the
// application's histogram statistics; an object without bins draws an empty
// plot. The shared parts are in bins.js.

var margin = 20, binSpace = 0;
var binTextMargin = 5;
var numBins = 3;
var histoDetails = {};

var svg = null, plot = null, layers = null, stats = null;

function plotHeight() {
    return height - margin - paddingBottom;
}

// The bin a tick stands for: tick i for bin i, the upper edge for the last.
function binOfTick(i) {
    return chartData.length ? chartData[Math.min(i, chartData.length - 1)] : null;
}

function setupDrawing() {
    svg = d3.select("#chart").append("svg").attr("class", "chart").attr("width", "100%").attr("height", "87%")
        .attr("viewBox", "0 0 " + (width + 40) + " " + height);
    plot = svg.append("g").attr("transform", "translate(19,0)").style("font-size", "12px");
    plot.append("clipPath").attr("id", "clip").append("rect")
        .attr("x", margin).attr("y", margin).attr("width", width - 2 * margin).attr("height", plotHeight());
    plot.append("line").attr("class", "frame").style("stroke", "black")
        .attr("x1", margin).attr("y1", margin).attr("x2", width - margin).attr("y2", margin);
    plot.append("line").attr("class", "frame").style("stroke", "black")
        .attr("x1", width - margin).attr("y1", margin).attr("x2", width - margin).attr("y2", height - paddingBottom);
    stats = plot.append("g").attr("class", "stats")
        .attr("transform", "translate(" + (width - margin - 5) + "," + (margin + 15) + ")")
        .style("display", "none");
    stats.append("text").attr("class", "mean").attr("text-anchor", "end");
    stats.append("text").attr("class", "stdev").attr("text-anchor", "end").attr("dy", "1.1em");
}

function drawPlot() {
    if (layers) {
        layers.back.remove();
        layers.bars.remove();
        layers.texts.remove();
        layers.ticks.remove();
    }
    layers = {
        back: plot.insert("g", "g.stats").attr("class", "backLayer"),
        bars: plot.insert("g", "g.stats").attr("class", "barLayer").attr("clip-path", "url(#clip)"),
        texts: plot.insert("g", "g.stats").attr("class", "textLayer"),
        ticks: plot.insert("g", "g.stats").attr("class", "tickAxis")
            .attr("transform", "translate(0," + (height - paddingBottom) + ")")
    };
    var back = layers.back;
    var step = plotHeight() / (vAxisData.length - 1);
    vAxisData.forEach(function (label, i) {
        if (i === 0)
            return;
        back.append("rect").attr("class", "background").style("fill", "whitesmoke")
            .attr("x", margin).attr("y", height - paddingBottom - i * step)
            .attr("width", width - 2 * margin).attr("height", plotHeight() / 10);
    });
    back.append("rect").attr("class", "pane").attr("x", margin).attr("y", margin)
        .attr("width", width - 2 * margin).attr("height", plotHeight());
    var scale = d3.scale.linear().domain([0, vAxisData.length - 1]).range([height - paddingBottom, margin]);
    var axis = d3.svg.axis().scale(scale).orient("left").tickValues(d3.range(vAxisData.length))
        .tickFormat(function (d) { return vAxisData[d]; });
    back.append("g").attr("class", "yscale").attr("transform", "translate(" + margin + ",0)").call(axis);
    back.append("line").attr("class", "bottom").style("stroke", "black")
        .attr("x1", margin).attr("y1", height - paddingBottom).attr("x2", width - margin)
        .attr("y2", height - paddingBottom);
}

function redraw() {
    if (!layers)
        return;
    var n = Math.max(chartData.length, 1);
    var x = d3.scale.linear().domain([0, n]).range([margin, width - margin]);
    var y = d3.scale.linear().domain([0, totalVotes > 0 ? totalVotes : 1]).range([0, plotHeight()]);
    var barWidth = (width - 2 * margin) / n - binSpace;
    var bottom = height - paddingBottom;
    function barHeight(d) { return Math.max(y(d.value), 0); }
    function clicked(d) {
        if (d && callback)
            callback.callbackCorrectAnswer(d.key, d.value);
    }

    // Ticks: one per edge, bound to the bin it stands for.
    var ticks = (histoDetails.binTicks || []).map(function (label, i) { return { label: label, index: i }; });
    layers.ticks.selectAll("g.tick").remove();
    var tick = layers.ticks.selectAll("g.tick").data(ticks).enter().append("g").attr("class", "tick")
        .attr("transform", function (t) { return "translate(" + x(t.index) + ",0)"; })
        .on("click", function (t) { clicked(binOfTick(t.index)); });
    tick.append("line").attr("y2", 6);
    tick.append("text").attr("class", "tickLabel").attr("y", 9).attr("dy", ".71em").style("text-anchor", "middle")
        .style("cursor", "pointer").text(function (t) { return t.label; })
        .style("fill", function (t) {
            var bin = binOfTick(t.index);
            return binKeyColor(bin ? bin.key : null);
        });

    var bars = layers.bars.selectAll("rect.bin").data(chartData, key);
    bars.enter().append("rect").attr("class", "bin").style("stroke", "black")
        .attr("x", function (d, i) { return x(i) + binSpace / 2; }).attr("y", bottom).attr("width", barWidth)
        .attr("height", 0).attr("fill", binColor).on("click", clicked);
    moving(bars).attr("x", function (d, i) { return x(i) + binSpace / 2; }).attr("width", barWidth)
        .attr("y", function (d) { return bottom - barHeight(d); }).attr("height", barHeight).attr("fill", binColor);
    bars.exit().transition().duration(transitionDuration).remove();

    // Texts by position: above the bar, or inside it above 80 %.
    var texts = layers.texts.selectAll("g.bins").data(chartData);
    var entering = texts.enter().append("g").attr("class", "bins")
        .attr("transform", "translate(" + (width + margin) + "," + bottom + ")");
    entering.append("text").attr("class", "perc").attr("text-anchor", "middle");
    entering.append("text").attr("class", "votes").attr("text-anchor", "middle");
    moving(texts).attr("transform", function (d, i) {
        return "translate(" + (x(i) + barWidth / 2) + "," + (bottom - barHeight(d) - binTextMargin) + ")";
    });
    texts.select("text.perc").text(function (d) { return Math.round(100 * share(d.value, totalVotes)) + "%"; })
        .attr("dy", function (d) { return share(d.value, totalVotes) > 0.8 ? "2em" : "-1em"; });
    texts.select("text.votes").text(function (d) { return "(" + d.value + ")"; })
        .attr("dy", function (d) { return share(d.value, totalVotes) > 0.8 ? "3em" : "0em"; });
    moving(texts.exit()).attr("transform", "translate(" + (width / 2) + "," + (height + 100) + ")").remove();

    stats.style("display", histoDetails.showStat ? null : "none");
    stats.select("text.mean").text("Mean  = " + (histoDetails.mean !== undefined ? histoDetails.mean : ""));
    stats.select("text.stdev").text("Std dev = " + (histoDetails.stdev !== undefined ? histoDetails.stdev : ""));
}

function recolour() {
    if (!layers)
        return;
    layers.bars.selectAll("rect.bin").transition("colour").duration(transitionDuration).attr("fill", binColor);
    layers.ticks.selectAll("text.tickLabel").transition("colour").duration(transitionDuration)
        .style("fill", function (t) {
            var bin = binOfTick(t.index);
            return binKeyColor(bin ? bin.key : null);
        });
}

// ---- Called by the application ----

function init() {
    answers.clear();
    drawPlot();
    var placeholder = [], ticks = [];
    for (var i = 0; i < numBins; i++)
        placeholder.push({ key: String(i), value: 0 });
    for (var j = 0; j <= numBins; j++)
        ticks.push(String(j));
    updateData({ mean: "0", median: 0, stdev: "0", binNum: numBins, numInHisto: 0, totalVotesRegistered: 0,
                 totalVotes: 0, min: 0, max: numBins, showStat: 0, binTicks: ticks,
                 histoValues: placeholder.map(function () { return 0; }), chartData: placeholder });
}

function updateData(object) {
    histoDetails = object || {};
    chartData = histoDetails.chartData || [];
    totalVotes = histoDetails.totalVotes || 0;
    redraw();
}

// No list on this page: these calls of the bridge have no effect.
function updateCurrentIndex(index, binSize) {
}

function setScrollDirection(d) {
}

function loadPrecision(num) {
}

// ---- Gestures ----

function horizontalClicked() {
    callback.callbackHorizontal();
}

setupDrawing();
