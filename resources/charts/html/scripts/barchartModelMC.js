// The multiple-choice bar chart: answers A to E, vertical or horizontal, with
// percentages and counts, correct answers, colour or grey, and the split of
// the bars by the groups of a demographic question. Every text that comes
// from outside (keys, captions) is set with .text(), never parsed as markup.

var height = 340, width = 452;
var paddingBottom = 60, margin = 10, binSpace = 10;
var barWidth = 0;
var chartColor = true;
var applyDemographicsFilter = false, whichDemographics = 0, runDemographics = false;
var scrollDirection = "F";
var answers = new set();
var defaultPalette = ["rgb(23, 151, 221)", "rgb(197, 53, 104)", "rgb(238, 238, 0)", "rgb(132, 71, 214)",
                      "rgb(233, 141, 0)"];
var demographicsPalette = ["#006DB7", "#855F7E", "#AEDAFF", "#EDAECE", "#F05451"];
var colors = defaultPalette;
var vAxisData = ["0%", "20%", "40%", "60%", "80%", "100%"];
var totalVotes = 0;
var transitionTime = 300;

var letters = ["A", "B", "C", "D", "E"];

function emptyChartData() {
    return letters.map(function (k) { return { key: k, value: 0 }; });
}

var chartData = emptyChartData();
var demographicsChartData = letters.map(function (k) {
    return { values: letters.map(function (l) { return { key: l, y: 0 }; }), groupLabel: k };
});

// The drawing: the svg, its translated group and the layers drawn by init.
var svg = null, plot = null;
var layers = null;

function key(d) {
    return d.key;
}

function plotHeight() {
    return height - margin - paddingBottom;
}

// A total of 0 counts as 1: no division by zero, every share 0.
function total() {
    return totalVotes > 0 ? totalVotes : 1;
}

function share(value, of) {
    return value / (of > 0 ? of : 1);
}

function percentText(d) {
    return Math.round(100 * share(d.value, totalVotes)) + "%";
}

function countText(d) {
    return "(" + d.value + ")";
}

function binColor(d, i) {
    if (answers.isEmpty()) {
        if (!chartColor)
            return "darkgrey";
        return chartKind === "Vertical" ? colors[i % 5] : "RoyalBlue";
    }
    if (answers.has(d.key))
        return "limegreen";
    return chartColor ? "darkred" : "lightgrey";
}

function labelColor(d) {
    return answers.has(d.key) ? "limegreen" : "black";
}

// A selection or, for a redraw, its transition.
function moving(selection, duration) {
    return duration > 0 ? selection.transition().duration(duration).ease("linear") : selection;
}

function setupDrawing() {
    d3.select("#chart").selectAll("svg").remove();
    layers = null;
    svg = d3.select("#chart").append("svg").attr("class", "chart").attr("width", "100%").attr("height", "89%")
        .attr("viewBox", "0 0 " + (width + 20) + " " + height);
    plot = svg.append("g").attr("transform", "translate(30,0)");
    plot.append("clipPath").attr("id", "clip").append("rect")
        .attr("x", margin).attr("y", margin).attr("width", width - 2 * margin).attr("height", plotHeight());
    plot.append("line").attr("class", "frame").style("stroke", "black")
        .attr("x1", margin).attr("y1", margin).attr("x2", width - margin).attr("y2", margin);
    plot.append("line").attr("class", "frame").style("stroke", "black")
        .attr("x1", width - margin).attr("y1", margin).attr("x2", width - margin).attr("y2", height - paddingBottom);
}

function addLayers() {
    layers = {
        back: plot.append("g").attr("class", "backLayer"),
        pane: plot.append("g").attr("class", "paneLayer"),
        bars: plot.append("g").attr("class", "barLayer").attr("clip-path", "url(#clip)"),
        labels: plot.append("g").attr("class", "labelLayer"),
        keys: plot.append("g").attr("class", "keyLayer"),
        // Over the plain bars and their texts, which stay as last drawn.
        split: plot.append("g").attr("class", "splitLayer").attr("clip-path", "url(#clip)"),
        legend: plot.append("g").attr("class", "legendLayer")
    };
    var zoom = d3.behavior.zoom().on("zoom", function () {
        if (callback)
            callback.callbackScrollEvent(d3.event.scale);
    });
    layers.pane.append("rect").attr("class", "pane")
        .attr("x", margin).attr("y", margin).attr("width", width - 2 * margin).attr("height", plotHeight())
        .call(zoom);
}

function drawVerticalFrame() {
    var step = plotHeight() / (vAxisData.length - 1);
    vAxisData.forEach(function (label, i) {
        if (i === 0)
            return;
        layers.back.append("rect").attr("class", "background").style("fill", "whitesmoke")
            .attr("x", margin).attr("y", height - paddingBottom - i * step)
            .attr("width", width - 2 * margin).attr("height", plotHeight() / 10);
    });
    var scale = d3.scale.linear().domain([0, vAxisData.length - 1]).range([height - paddingBottom, margin]);
    var axis = d3.svg.axis().scale(scale).orient("left").tickValues(d3.range(vAxisData.length))
        .tickFormat(function (d) { return vAxisData[d]; });
    layers.back.append("g").attr("class", "yscale").attr("transform", "translate(" + margin + ",0)").call(axis);
    layers.back.append("line").attr("class", "bottom").style("stroke", "black")
        .attr("x1", margin).attr("y1", height - paddingBottom).attr("x2", width - margin)
        .attr("y2", height - paddingBottom);
}

function drawHorizontalFrame() {
    var step = (width - 2 * margin) / (vAxisData.length - 1);
    var band = (width - margin) / 10;
    vAxisData.forEach(function (label, i) {
        if (i === 0)
            return;
        layers.back.append("rect").attr("class", "background").style("fill", "whitesmoke")
            .attr("x", margin + i * step - band).attr("y", margin).attr("width", band).attr("height", plotHeight());
    });
    var scale = d3.scale.linear().domain([0, vAxisData.length - 1]).range([margin, width - margin]);
    var axis = d3.svg.axis().scale(scale).orient("bottom").tickValues(d3.range(vAxisData.length))
        .tickFormat(function (d) { return vAxisData[d]; });
    layers.back.append("g").attr("class", "yscale").attr("transform", "translate(0," + (height - paddingBottom) + ")")
        .call(axis);
    layers.back.append("line").attr("class", "left").style("stroke", "black")
        .attr("x1", margin).attr("y1", margin).attr("x2", margin).attr("y2", height - paddingBottom);
}

function renderVertical(duration) {
    var n = Math.max(chartData.length, 1);
    barWidth = (width - 2 * margin) / n - binSpace;
    var x = d3.scale.linear().domain([0, n]).range([margin, width - margin]);
    var y = d3.scale.linear().domain([0, total()]).rangeRound([margin, height - paddingBottom]);
    var bottom = height - paddingBottom;
    var enterX = scrollDirection === "F" ? width + 150 : -150;
    var exitX = scrollDirection === "F" ? -150 : width + 150;
    function barX(d, i) { return x(i) + binSpace / 2; }
    function barLength(d) { return Math.max(y(d.value) - margin, 0); }
    function barTop(d) { return bottom - barLength(d); }
    function centre(d, i) { return barX(d, i) + barWidth / 2; }

    var bars = layers.bars.selectAll("rect.bin").data(chartData, key);
    bars.enter().append("rect").attr("class", "bin").style("stroke", "black")
        .attr("x", duration > 0 ? enterX : barX).attr("y", barTop).attr("width", barWidth).attr("height", barLength)
        .attr("fill", binColor).on("click", function (d) { correctAnswerBinClicked(d.key, d.value); });
    moving(bars, duration).attr("x", barX).attr("y", barTop).attr("width", barWidth).attr("height", barLength)
        .attr("fill", binColor);
    moving(bars.exit(), duration).attr("x", exitX).remove();

    var labels = layers.labels.selectAll("g.bins").data(chartData, key);
    var entering = labels.enter().append("g").attr("class", "bins")
        .attr("transform", function (d, i) {
            return "translate(" + (duration > 0 ? enterX : centre(d, i)) + "," + barTop(d) + ")";
        });
    entering.append("text").attr("class", "perc").attr("text-anchor", "middle");
    entering.append("text").attr("class", "votes").attr("text-anchor", "middle");
    moving(labels, duration).attr("transform", function (d, i) {
        return "translate(" + centre(d, i) + "," + barTop(d) + ")";
    });
    // Above the bar, or inside it once the bar holds more than 80 %.
    labels.select("text.perc").text(percentText).attr("x", 0).attr("y", 0)
        .attr("dy", function (d) { return share(d.value, totalVotes) > 0.8 ? "2em" : "-1.3em"; });
    labels.select("text.votes").text(countText).attr("x", 0).attr("y", 0)
        .attr("dy", function (d) { return share(d.value, totalVotes) > 0.8 ? "3em" : "-0.3em"; });
    moving(labels.exit(), duration).attr("transform", function (d) {
        return "translate(" + exitX + "," + bottom + ")";
    }).remove();

    var keys = layers.keys.selectAll("text.xAxis").data(chartData, key);
    keys.enter().append("text").attr("class", "xAxis").attr("text-anchor", "middle")
        .attr("x", duration > 0 ? enterX : centre).attr("y", bottom + 20)
        .on("click", function (d) { correctAnswerBinClicked(d.key, d.value); });
    keys.text(key).style("fill", labelColor);
    moving(keys, duration).attr("x", centre).attr("y", bottom + 20);
    moving(keys.exit(), duration).attr("x", exitX).remove();
}

function renderHorizontal(duration) {
    var n = Math.max(chartData.length, 1);
    barWidth = (height - (margin + paddingBottom)) / n - binSpace;
    var position = d3.scale.linear().domain([0, n]).range([margin, height - paddingBottom]);
    var length = d3.scale.linear().domain([0, total()]).rangeRound([margin, width - margin]);
    var sum = d3.sum(chartData, function (d) { return d.value; });
    function barY(d, i) { return position(i) + binSpace / 2; }
    function barLength(d) { return Math.max(length(d.value) - margin, 0); }
    function middle(d, i) { return barY(d, i) + barWidth / 2; }

    var bars = layers.bars.selectAll("rect.bin").data(chartData, key);
    bars.enter().append("rect").attr("class", "bin").style("stroke", "black")
        .attr("x", margin).attr("y", barY).attr("width", 0).attr("height", barWidth).attr("fill", binColor)
        .on("click", function (d) { correctAnswerBinClicked(d.key, d.value); });
    moving(bars, duration).attr("x", margin).attr("y", barY).attr("width", barLength).attr("height", barWidth)
        .attr("fill", binColor);
    moving(bars.exit(), duration).attr("width", 0).remove();

    var labels = layers.labels.selectAll("g.bins").data(chartData, key);
    var entering = labels.enter().append("g").attr("class", "bins")
        .attr("transform", function (d, i) { return "translate(" + margin + "," + middle(d, i) + ")"; });
    entering.append("text").attr("class", "perc");
    entering.append("text").attr("class", "votes");
    moving(labels, duration).attr("transform", function (d, i) {
        return "translate(" + (margin + barLength(d)) + "," + middle(d, i) + ")";
    });
    labels.select("text.perc").text(percentText).attr("dy", "-0.1em")
        .attr("dx", function (d) { return share(d.value, sum) > 0.8 ? "-3em" : "0.5em"; });
    labels.select("text.votes").text(countText).attr("dy", "0.9em")
        .attr("dx", function (d) { return share(d.value, totalVotes) > 0.8 ? "-3em" : "0.5em"; });
    moving(labels.exit(), duration).remove();

    var keys = layers.keys.selectAll("text.xAxis").data(chartData, key);
    keys.enter().append("text").attr("class", "xAxis").attr("text-anchor", "end").attr("dy", "0.35em")
        .attr("x", margin - 5).attr("y", middle)
        .on("click", function (d) { correctAnswerBinClicked(d.key, d.value); });
    keys.text(key).style("fill", labelColor);
    moving(keys, duration).attr("x", margin - 5).attr("y", middle);
    moving(keys.exit(), duration).remove();
}

function removeSplit() {
    if (!layers)
        return;
    layers.split.selectAll("*").remove();
    layers.legend.selectAll("*").remove();
}

function splitColor(groupIndex) {
    return chartColor ? colors[groupIndex % 5] : "darkgrey";
}

// Segments per group stacked on each answer's bar, and the legend; drawn at
// once. The plain bars stay underneath as last drawn.
function renderSplit() {
    removeSplit();
    var groups = demographicsChartData || [];
    var n = Math.max(chartData.length, 1);
    barWidth = (width - 2 * margin) / n - binSpace;
    var x = d3.scale.linear().domain([0, n]).range([margin, width - margin]);
    var y = d3.scale.linear().domain([0, total()]).rangeRound([margin, height - paddingBottom]);
    var bottom = height - paddingBottom;
    var indexOf = {};
    chartData.forEach(function (d, i) { indexOf["k" + d.key] = i; });

    if (groups.length) {
        d3.layout.stack().values(function (g) { return g.values; }).x(function (d, i) { return i; })(groups);
    }
    groups.forEach(function (group, g) {
        group.values.forEach(function (point) {
            var i = indexOf["k" + point.key];
            if (i === undefined)
                return;
            var top = bottom - (y(point.y0 + point.y) - margin);
            var length = y(point.y0 + point.y) - y(point.y0);
            var left = x(i) + binSpace / 2;
            layers.split.append("rect").attr("class", "segment").datum(point).style("stroke", "black")
                .attr("x", left).attr("y", top).attr("width", barWidth).attr("height", length)
                .attr("fill", splitColor(g));
            if (length >= 14) {
                layers.split.append("text").attr("class", "segmentCount").attr("text-anchor", "middle")
                    .style("font-size", "14px").style("fill", "black")
                    .attr("x", left + barWidth / 2).attr("y", top).attr("dy", "1em").text(point.y);
            }
        });

        var legendX = g % 2 === 0 ? 12 : (width - 2 * margin) / 2;
        var legendY = height - 38 + 12 * Math.floor(g / 2);
        layers.legend.append("rect").attr("class", "swatch").style("stroke", "black").attr("fill", splitColor(g))
            .attr("x", legendX).attr("y", legendY).attr("width", 10).attr("height", 10);
        layers.legend.append("text").attr("class", "legendLabel").style("font-size", "10px").style("fill", "black")
            .attr("x", legendX + 20).attr("y", legendY + 9).text(group.groupLabel);
    });
}

function update(duration) {
    if (!layers)
        return;
    if (chartKind === "Horizontal") {
        removeSplit();
        renderHorizontal(duration);
        return;
    }
    if (applyDemographicsFilter) {
        renderSplit();
        runDemographics = true;
        return;
    }
    if (runDemographics) {
        removeSplit();
        runDemographics = false;
    }
    renderVertical(duration);
}

// A transition of its own: it must not cut short a bar that is still moving.
function recolour(duration) {
    if (!layers)
        return;
    layers.bars.selectAll("rect.bin").transition("colour").duration(duration).attr("fill", binColor);
    layers.keys.selectAll("text.xAxis").transition("colour").duration(duration).style("fill", labelColor);
}

// ---- Called by the application ----

function init() {
    if (chartKind === "Vertical")
        initVertical();
    else
        initHorizontal();
}

function initVertical() {
    chartKind = "Vertical";
    changeMenuKind(chartKind);
    setupDrawing();
    addLayers();
    drawVerticalFrame();
    runDemographics = false;
    update(0);
}

function initHorizontal() {
    chartKind = "Horizontal";
    changeMenuKind(chartKind);
    setupDrawing();
    addLayers();
    drawHorizontalFrame();
    runDemographics = false;
    update(0);
}

function clear() {
    chartData = emptyChartData();
    totalVotes = 0;
    runDemographics = false;
    setupDrawing();
}

function updateTotalVotes(n) {
    totalVotes = n;
}

function updateCurrentIndex(index, binSize) {
}

function updateData(data) {
    chartData = data;
    demographicsChartData = [];
    applyDemographicsFilter = false;
    update(transitionTime);
}

function updateDataAfterApplyDemographics(data, maxlength, groups, which) {
    chartData = data;
    demographicsChartData = groups;
    whichDemographics = which;
    applyDemographicsFilter = which > 0;
    colors = applyDemographicsFilter ? demographicsPalette : defaultPalette;
    update(transitionTime);
}

function setColor(color) {
    chartColor = !!color;
    colors = defaultPalette;
}

function setDemographicsGroupColors() {
    colors = demographicsPalette;
}

function setScrollDirection(d) {
    scrollDirection = d === "F" ? "F" : "B";
}

function setBin(key) {
    answers.add(key, true);
    uncheckMenuItem("#Answer");
    answers.keys().forEach(function (k) { checkMenuItem(menuItem("Answer", k)); });
    recolour(transitionTime);
}

function unsetBin(key) {
    answers.remove(key);
    uncheckMenuItem(menuItem("Answer", key));
    recolour(transitionTime);
}

function loadAnswer(key) {
    answers.add(key, true);
    checkMenuItem(menuItem("Answer", key));
}

function loadDemographicsQuestion(id) {
    uncheckMenuItem("#Demographics");
    checkMenuItem(menuItem("Demographics", id));
}

function loadPrecision(num) {
}

// ---- Gestures ----

function correctAnswerBinClicked(key, value) {
    if (applyDemographicsFilter)
        return;
    callback.callbackCorrectAnswer(key, value);
}

function compareClicked() {
    callback.callbackCompare();
}

function verticalClicked() {
    callback.callbackVertical();
    changeMenuKind("Vertical");
}

function horizontalClicked() {
    callback.callbackHorizontal();
    changeMenuKind("Horizontal");
}

function demographicsClicked(n) {
    callback.callbackDemographics(n);
}

setupDrawing();
