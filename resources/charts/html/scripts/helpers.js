// Menu helpers shared by the chart pages. An item is a selector or a jQuery
// object; answer texts never become selectors (see menuItem).

function checkMenuItem(item) {
    var element = $(item);
    element.addClass("checkmark");
    element.children("a").addClass("inlining");
}

function uncheckMenuItem(item) {
    var element = $(item);
    element.removeClass("checkmark");
    element.find("li").removeClass("checkmark");
    element.find("a").removeClass("inlining");
}

function disableMenuItem(item) {
    $(item).addClass("ui-state-disabled");
}

function undisableMenuItem(item) {
    $(item).removeClass("ui-state-disabled");
}

// The item with the given id inside the menu with id parentId, found by
// comparing ids: an answer text may hold any character.
function menuItem(parentId, id) {
    return $(document.getElementById(parentId)).find("li").filter(function () {
        return this.id === String(id);
    });
}

function changeMenuKind(kind) {
    var other = kind === "Horizontal" ? "Vertical" : "Horizontal";
    uncheckMenuItem(menuItem("Type", other));
    checkMenuItem(menuItem("Type", kind));
}

function disableDemographics() {
    disableMenuItem("#Demographics");
}

function enableDemographics() {
    undisableMenuItem("#Demographics");
}
