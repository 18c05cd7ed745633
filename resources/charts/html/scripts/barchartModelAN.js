// The short-answer page (also long answers and self-paced questions): the
// list chart with room for 11 units per character of the longest answer.
var leftPaddingPerChar = 11;
