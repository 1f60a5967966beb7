// The page's text panel: the PC's text screen of 80 columns and 25 rows, as
// the program writes it.
var PageConsole = (function () {
  'use strict';

  // The text screen: 80 columns, 25 rows, scrolling up past the last row.
  var kColumns = 80;
  var kRows = 25;
  // The panel's font size where 80 columns fit, and the smallest it takes.
  var kLargestFontPx = 16;
  var kSmallestFontPx = 12;

  var lines = [[]];
  var row = 0;
  var column = 0;
  var panel = document.getElementById('console');
  // The width of one character per pixel of font size, measured once.
  var characterShare = 0;

  function newLine() {
    row++;
    if (row >= kRows) {
      lines.shift();
      row = kRows - 1;
    }
    while (lines.length <= row) lines.push([]);
  }

  function putCharacter(code) {
    var line = lines[row];
    while (line.length < column) line.push(' ');
    line[column] = String.fromCharCode(code);
    column++;
    if (column === kColumns) {
      column = 0;
      newLine();
    }
  }

  function writeByte(code) {
    if (code === 13) {
      column = 0;
    } else if (code === 10) {
      newLine();  // one line down, same column
    } else if (code === 8) {
      if (column > 0) column--;
    } else if (code === 9) {
      column = Math.min(kColumns - 1, (column + 8) & ~7);
    } else if (code >= 32) {
      putCharacter(code);  // bytes as Latin-1
    }
  }

  function lineText(line) { return line.join(''); }

  // The panel's text, the cursor (drawn by the style sheet) at its place.
  function render() {
    var before = lines.slice(0, row).map(lineText);
    var current = lines[row];
    var head = lineText(current.slice(0, column));
    while (head.length < column) head += ' ';
    before.push(head);
    var after = [lineText(current.slice(column))].concat(lines.slice(row + 1).map(lineText));
    var cursor = document.createElement('span');
    cursor.className = 'cursor';
    panel.replaceChildren(document.createTextNode(before.join('\n')), cursor,
                          document.createTextNode(after.join('\n')));
  }

  function measureCharacter() {
    var probe = document.createElement('span');
    probe.textContent = '0000000000';
    probe.style.fontSize = '100px';
    // On one line, whatever the panel's width.
    probe.style.position = 'absolute';
    probe.style.whiteSpace = 'pre';
    panel.appendChild(probe);
    characterShare = probe.getBoundingClientRect().width / 1000;
    panel.removeChild(probe);
  }

  return {
    write: function (bytes) {
      for (var i = 0; i < bytes.length; i++) writeByte(bytes[i]);
      render();
    },

    // Back to an empty screen, the cursor at the top left.
    clear: function () {
      lines = [[]];
      row = 0;
      column = 0;
      render();
    },

    // The text as lines, trailing empty lines left out.
    text: function () {
      var text = lines.map(lineText);
      while (text.length > 1 && text[text.length - 1] === '') text.pop();
      return text;
    },

    // The text screen's 80 columns within the room, as large as they fit but
    // never below the smallest size; lines longer than the room then wrap.
    // Its size follows the room alone, so that nothing moves as it fills.
    fit: function (room) {
      if (!characterShare) measureCharacter();
      var size = kLargestFontPx;
      if (characterShare > 0) {
        // Tenths of a pixel, rounded down: glyph widths do not scale exactly.
        var fitting = Math.floor(room / (kColumns * characterShare) * 10) / 10;
        size = Math.max(kSmallestFontPx, Math.min(kLargestFontPx, fitting));
      }
      panel.style.fontSize = size + 'px';
      panel.style.width = Math.min(room, kColumns * characterShare * size) + 'px';
    },

    render: render,
  };
})();
