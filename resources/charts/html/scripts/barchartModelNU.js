// The numeric list page: the list chart with room for 9 units per character
// of the longest answer.
var leftPaddingPerChar = 9;
