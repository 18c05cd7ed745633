// A menu bar over jQuery UI's menu: the list's items are the top entries,
// their sub-lists open as drop-down menus below them. Items and handlers are
// in the page; a disabled item ("ui-state-disabled") neither opens nor runs
// the handlers of anything inside it.
(function ($) {
    "use strict";

    function closeAll(bar) {
        bar.find(".ui-menubar-dropdown").hide();
        bar.children("li").removeClass("ui-menubar-open");
    }

    $.fn.menubar = function (options) {
        var settings = $.extend({ margin: 0 }, options);
        return this.each(function () {
            var bar = $(this);
            bar.addClass("ui-menubar ui-widget ui-widget-header ui-helper-clearfix").css("margin", settings.margin);

            // Capture phase: runs before the inline handlers of the items.
            this.addEventListener("click", function (event) {
                if ($(event.target).closest(".ui-state-disabled", bar).length) {
                    event.stopPropagation();
                    event.preventDefault();
                }
            }, true);
            // The links are only targets; following "#" would leave the page.
            bar.on("click", "a", function (event) {
                event.preventDefault();
            });

            bar.children("li").each(function () {
                var top = $(this);
                top.addClass("ui-menubar-item");
                top.children("a").addClass("ui-button ui-widget ui-menubar-link");
                var dropdown = top.children("ul");
                if (!dropdown.length)
                    return;
                dropdown.menu().addClass("ui-menubar-dropdown").hide();
                top.children("a").on("click", function () {
                    var wasOpen = dropdown.is(":visible");
                    closeAll(bar);
                    if (wasOpen)
                        return;
                    top.addClass("ui-menubar-open");
                    dropdown.show().position({ my: "left top", at: "left bottom", of: top });
                });
                // Bubbling phase: after the item's own handler.
                dropdown.on("click", "li", function () {
                    closeAll(bar);
                });
            });

            $(document).on("click", function (event) {
                if (!$(event.target).closest(bar).length)
                    closeAll(bar);
            });
        });
    };
})(jQuery);
