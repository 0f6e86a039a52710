# Loads a web page of a display screen in headless Chromium (through
# chromium-driver) and compares it with the display file, cell by cell:
#
#   python3 page_in_browser.py PAGE.HTML DISPLAY.BBS DISPLAY.PPM CP437.SFM SCREENSHOT.PNG TITLE
#
# DISPLAY.PPM is ansilove's picture of the display file at 8 x 16 pixels a
# cell. Each character of the page's <pre> must sit on an 80-column grid
# (its left edge and top on whole columns and rows of one width and height),
# be a glyph code page 437 shows for the byte in that cell of the display
# file (read here on its own: "@X" codes, CR passed over, LF and 80 columns
# end a row), and have the colour and background that ansilove drew there;
# a cell the page leaves out must be black. The page must ask for nothing
# (no request in the browser's resource timings) and its title be TITLE.
# Keeps a screenshot. Prints the differences; exits 1 when there are any.
import gzip
import os
import re
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

page, display, picture, sfm, screenshot, title = sys.argv[1:7]
problems = []

# Code page 437's glyphs: byte -> the code points that show it.
glyphs = {}
with gzip.open(sfm, 'rt', encoding='ascii') as table:
    for line in table:
        m = re.match(r'0x([0-9a-fA-F]{2})\s+(.*)', line)
        if m:
            glyphs.setdefault(int(m.group(1), 16), set()).update(
                chr(int(c, 16)) for c in re.findall(r'U\+([0-9a-fA-F]+)', m.group(2)))
glyphs[0] = {' ', '\u00a0'}
glyphs[255] = {'\u00a0', ' '}

# The display file's cells: byte and position.
data = open(display, 'rb').read()
rows, row, i = [], [], 0
while i < len(data):
    if data[i:i + 2] == b'@X' and re.match(rb'[0-9A-F]{2}', data[i + 2:i + 4]):
        i += 4
        continue
    byte = data[i]
    i += 1
    if byte == 13:
        continue
    if byte == 10:
        rows.append(row)
        row = []
        continue
    row.append(byte)
    if len(row) == 80:
        rows.append(row)
        row = []
if row:
    rows.append(row)

# ansilove's picture: the colours in each cell.
raw = open(picture, 'rb').read()
header = raw.split(maxsplit=4)
width, height, pixels = int(header[1]), int(header[2]), header[4]
def colours_of(column, line):
    found = set()
    for y in range(line * 16, line * 16 + 16):
        for x in range(column * 8, column * 8 + 8):
            at = (y * width + x) * 3
            found.add('#' + pixels[at:at + 3].hex())
    return found

def hex_of(css):
    m = re.match(r'rgba?\((\d+), (\d+), (\d+)(?:, ([\d.]+))?\)', css)
    if not m or (m.group(4) is not None and float(m.group(4)) == 0):
        return None
    return '#%02x%02x%02x' % tuple(int(m.group(k)) for k in (1, 2, 3))

# A profile of its own for each run, gone afterwards.
profile = tempfile.TemporaryDirectory()
options = Options()
for argument in ('--headless', '--disable-gpu', '--window-size=800,600', '--no-first-run',
                 '--disable-extensions', '--user-data-dir=' + profile.name):
    options.add_argument(argument)
if os.geteuid() == 0:
    options.add_argument('--no-sandbox')
driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
try:
    driver.get('file://' + os.path.abspath(page))
    found = driver.execute_script('''
      const pre = document.querySelector('pre');
      const cells = [];
      const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
      let row = 0, column = 0, node;
      while ((node = walker.nextNode())) {
        const style = getComputedStyle(node.parentElement);
        for (let i = 0; i < node.length;) {
          const point = node.data.codePointAt(i);
          const length = point > 0xffff ? 2 : 1;
          if (point === 10) { row++; column = 0; i += length; continue; }
          const range = document.createRange();
          range.setStart(node, i);
          range.setEnd(node, i + length);
          const box = range.getBoundingClientRect();
          cells.push([row, column, String.fromCodePoint(point), box.left, box.top, box.width,
                      style.color, style.backgroundColor]);
          column++;
          i += length;
        }
      }
      const box = pre.getBoundingClientRect();
      return {cells: cells, left: box.left, top: box.top,
              lineHeight: parseFloat(getComputedStyle(pre).lineHeight),
              requests: performance.getEntriesByType('resource').length,
              scripts: document.scripts.length};
    ''')
    driver.save_screenshot(screenshot)
    if driver.title != title:
        problems.append('title %r, not %r' % (driver.title, title))
finally:
    driver.quit()
    profile.cleanup()

if found['requests'] or found['scripts']:
    problems.append('the page asked for %d resources and has %d scripts' % (found['requests'], found['scripts']))
cells = found['cells']
# The columns' width, from the leftmost and rightmost characters' places.
far = max(cells, key=lambda c: c[1])
advance = (far[3] - found['left']) / far[1] if far[1] else far[5]
line = found['lineHeight']
tops = sorted(c[4] - c[0] * line for c in cells)
top = tops[len(tops) // 2]
shown = {}
for r, c, glyph, left, y, w, colour, background in cells:
    shown[(r, c)] = glyph
    where = 'row %d column %d' % (r + 1, c + 1)
    if abs(left - (found['left'] + c * advance)) > 0.5 or abs(y - (top + r * line)) > 0.5:
        problems.append('%s: %r at (%.2f, %.2f), off the grid' % (where, glyph, left, y))
    if abs(w - advance) > 0.5:
        problems.append('%s: %r is %.2f wide, not %.2f' % (where, glyph, w, advance))
    if r >= len(rows) or c >= len(rows[r]):
        problems.append('%s: %r where the display file has nothing' % (where, glyph))
        continue
    byte = rows[r][c]
    if glyph not in glyphs[byte]:
        problems.append('%s: %r for byte %d' % (where, glyph, byte))
    drawn = colours_of(c, r)
    fore, back = hex_of(colour), hex_of(background) or '#000000'
    if not drawn <= {fore, back} or (back not in drawn and byte != 219):
        problems.append('%s: %r in %s on %s, ansilove draws %s' % (where, glyph, fore, back, sorted(drawn)))
for r in range(len(rows)):
    for c in range(80):
        if (r, c) not in shown and colours_of(c, r) != {'#000000'}:
            problems.append('row %d column %d: missing from the page, ansilove draws %s'
                            % (r + 1, c + 1, sorted(colours_of(c, r))))
if len(rows) * 16 != height:
    problems.append('%d rows, ansilove draws %d' % (len(rows), height // 16))
print('\n'.join(problems[:40]))
print('%d cells compared, %d differences' % (len(cells), len(problems)))
sys.exit(1 if problems else 0)
