# Loads a web page of a display screen in headless Chromium (through
# chromium-driver) as a phone shows it and as a desktop window does, and
# checks what a reader of each gets:
#
#   python3 page_on_screens.py PAGE.HTML SUMMARY.JSON TITLE SCREENSHOTS
#
# At 390 x 844 (a phone's, by mobile emulation) and at 1280 x 800: all 80
# columns of the <pre> inside the window and nothing wider than it, its text
# at least 8 or 16 CSS px; the rows one em apart, every glyph's box centred
# on its own row and every coloured background filling its row, no more;
# the box's vertical lines continuous (every pixel row between two box
# characters, one above the other, in the line's colour); the tail of the
# first "y" of the title drawn (pixels of its colour below the baseline and
# in its row, where the "a" has none). The page's language is English; its
# table has the caption TITLE and, below a row of headings, a row for each
# of the summary's groups: its label and its count ("<K" where hidden); the
# text outside the <pre> is at least 4.5:1 against its background. What a
# screen reader reads (the accessibility tree) is that table and not the
# box art: no box character, no row of the art but the title. The page asks
# for nothing. The screenshots are kept as
# SCREENSHOTS-390.png and SCREENSHOTS-1280.png. Prints the differences;
# exits 1 when there are any.
import json
import os
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

page, summary, title, screenshots = sys.argv[1:5]
problems = []

groups = json.load(open(summary))
hidden = '<%s' % groups['hideBelow']
expected_rows = [[g['label'], hidden if g['count'] is None else str(g['count'])]
                 for g in groups['groups']]

MEASURE = '''
  const pre = document.querySelector('pre');
  const style = getComputedStyle(pre);
  const line = parseFloat(style.lineHeight);
  const top = pre.getBoundingClientRect().top;
  const boxes = [];
  const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
  let row = 0, node;
  while ((node = walker.nextNode())) {
    for (let i = 0; i < node.length; i++) {
      if (node.data[i] === '\\n') { row++; continue; }
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const box = range.getBoundingClientRect();
      boxes.push([row, node.data[i], box.left, box.top, box.right, box.bottom,
                  getComputedStyle(node.parentElement).color]);
    }
  }
  const backgrounds = [];
  for (const span of pre.querySelectorAll('span')) {
    const colour = getComputedStyle(span).backgroundColor;
    if (colour === 'rgba(0, 0, 0, 0)') continue;
    for (const box of span.getClientRects()) backgrounds.push([box.top, box.bottom]);
  }
  // Text outside the <pre>: its colour and the background it is drawn on.
  const texts = [];
  for (const element of document.body.querySelectorAll('*')) {
    if (pre.contains(element)) continue;
    const own = [...element.childNodes].some(n => n.nodeType === 3 && n.data.trim());
    if (!own) continue;
    let back = 'rgba(0, 0, 0, 0)';
    for (let e = element; e && back === 'rgba(0, 0, 0, 0)'; e = e.parentElement) {
      back = getComputedStyle(e).backgroundColor;
    }
    texts.push([element.tagName, element.textContent.trim().slice(0, 30),
                getComputedStyle(element).color, back]);
  }
  const table = document.querySelector('table');
  return {
    lang: document.documentElement.lang,
    width: window.innerWidth, scrollWidth: document.documentElement.scrollWidth,
    ratio: window.devicePixelRatio,
    fontSize: parseFloat(style.fontSize), line: line, top: top,
    pre: [pre.getBoundingClientRect().left, pre.getBoundingClientRect().right],
    columns: pre.textContent.split('\\n').reduce((m, r) => Math.max(m, r.length), 0),
    art: pre.textContent.split('\\n'),
    boxes: boxes, backgrounds: backgrounds, texts: texts,
    caption: table && table.caption ? table.caption.textContent : null,
    heads: table ? [...table.querySelectorAll('thead th')].map(c => c.getAttribute('scope')) : [],
    rows: table ? [...table.querySelectorAll('tbody tr')].map(
        r => [...r.cells].map(c => [c.tagName, c.textContent])) : [],
    requests: performance.getEntriesByType('resource').length,
    scripts: document.scripts.length,
  };
'''


def rgb(css):
    parts = css[css.index('(') + 1:-1].split(',')
    return tuple(int(float(p)) for p in parts[:3]), (float(parts[3]) if len(parts) > 3 else 1.0)


def luminance(colour):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def pixels_of(png):
    ppm = subprocess.run(['pngtopnm', png], check=True, capture_output=True).stdout
    magic, width, height, depth, data = ppm.split(maxsplit=4)
    return int(width), int(height), data


def ink(picture, ratio, box, background):
    """The device pixels in `box` (CSS px) that are not the background."""
    width, height, data = picture
    found = 0
    for y in range(int(box[1] * ratio) + 1, min(height, int(box[3] * ratio))):
        for x in range(int(box[0] * ratio) + 1, min(width, int(box[2] * ratio))):
            at = (y * width + x) * 3
            if sum(abs(data[at + k] - background[k]) for k in range(3)) > 96:
                found += 1
    return found


# Box characters whose vertical line reaches the bottom of the cell, and
# those whose line reaches its top: one of the first above one of the
# second is a line that must not break.
DOWN = set('\u2502\u250c\u2510\u252c\u251c\u2524\u253c')
UP = set('\u2502\u2514\u2518\u2534\u251c\u2524\u253c')


def broken_lines(picture, ratio, boxes, line):
    """The joins of vertical lines with a pixel row not in the line's colour,
    and the number of joins looked at. Between the lowest part of the upper
    cell and the highest part of the lower one (away from any horizontal
    line), each pixel row of the cell must hold the line: its pixels, each
    a shade of the line's colour on black (as smoothed edges are), must add
    up to at least half of what the median pixel row holds."""
    width, height, data = picture
    pixel = lambda x, y: data[(y * width + x) * 3:(y * width + x) * 3 + 3]
    cells = {(b[0], round(b[2] * 4)): b for b in boxes}
    broken, joins = [], 0
    for (r, column), upper in cells.items():
        lower = cells.get((r + 1, column))
        if upper[1] not in DOWN or lower is None or lower[1] not in UP:
            continue
        colour, _ = rgb(upper[6])
        strength = sum(c * c for c in colour)
        start = int((upper[3] + upper[5]) / 2 * ratio + line * ratio * 0.3)
        end = int((lower[3] + lower[5]) / 2 * ratio - line * ratio * 0.3)
        xs = range(int(upper[2] * ratio), int(upper[4] * ratio) + 1)
        held, stray = [], 0
        for y in range(start, end + 1):
            total = 0.0
            for x in xs:
                p = pixel(x, y)
                share = sum(p[k] * colour[k] for k in range(3)) / strength
                if any(abs(p[k] - share * colour[k]) > 48 for k in range(3)):
                    stray += 1
                total += min(share, 1.0)
            held.append(total)
        joins += 1
        middle = sorted(held)[len(held) // 2]
        gaps = [h for h in held if h < middle / 2]
        if middle < 0.5 or gaps or stray:
            broken.append('rows %d and %d, column at %.1f: %d of %d pixel rows without the line '
                          '(%.2f px of it in the median row), %d pixels not of its colour %s'
                          % (r + 1, r + 2, upper[2], len(gaps), len(held), middle, stray, upper[6]))
    return broken, joins


def look(name, options, least, window):
    profile = tempfile.TemporaryDirectory()
    for argument in ('--headless', '--disable-gpu', '--no-first-run', '--disable-extensions',
                     '--hide-scrollbars', '--user-data-dir=' + profile.name):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    shot = '%s-%s.png' % (screenshots, name)
    try:
        driver.get('file://' + os.path.abspath(page))
        found = driver.execute_script(MEASURE)
        tree = driver.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
        driver.save_screenshot(shot)
        if driver.title != title:
            problems.append('%s: title %r, not %r' % (name, driver.title, title))
    finally:
        driver.quit()
        profile.cleanup()

    def problem(text):
        problems.append('%s: %s' % (name, text))

    if found['requests'] or found['scripts']:
        problem('the page asked for %d resources and has %d scripts' % (found['requests'], found['scripts']))
    if found['lang'] != 'en':
        problem('lang %r, not "en"' % found['lang'])
    if found['width'] != window:
        problem('laid out %d px wide, not at the window\'s %d' % (found['width'], window))
    if found['fontSize'] < least:
        problem('the screen\'s text is %.2f px, less than %d' % (found['fontSize'], least))
    left, right = found['pre']
    # The columns' width, from the first and last characters of the longest row.
    rows_of = {}
    for box in found['boxes']:
        rows_of.setdefault(box[0], []).append(box)
    longest = max(rows_of.values(), key=len)
    advance = (longest[-1][2] - longest[0][2]) / (len(longest) - 1)
    if found['columns'] > 80 or abs((right - left) / advance - 80) > 0.1:
        problem('the screen is %.2f columns wide, its longest row %d' % ((right - left) / advance, found['columns']))
    if left < 0 or right > found['width'] + 0.5 or found['scrollWidth'] > found['width']:
        problem('the screen spans %.1f to %.1f, the page %d, in a window of %d'
                % (left, right, found['scrollWidth'], found['width']))
    line, top = found['line'], found['top']
    if abs(line - found['fontSize']) > 0.01:
        problem('the rows are %.2f px apart, the text is %.2f px' % (line, found['fontSize']))
    for r, glyph, x0, y0, x1, y1, _ in found['boxes']:
        if x1 > found['width'] + 0.5:
            problem('row %d: %r ends at %.1f, outside the window' % (r + 1, glyph, x1))
        if abs((y0 + y1) / 2 - (top + (r + 0.5) * line)) > 1:
            problem('row %d: %r reaches from %.2f to %.2f, not centred on its row (%.2f to %.2f)'
                    % (r + 1, glyph, y0, y1, top + r * line, top + (r + 1) * line))
    for y0, y1 in found['backgrounds']:
        r = round((y0 - top) / line)
        if abs(y0 - (top + r * line)) > 0.5 or abs(y1 - (top + (r + 1) * line)) > 0.5:
            problem('a background from %.2f to %.2f does not fill its row (%.2f to %.2f)'
                    % (y0, y1, top + r * line, top + (r + 1) * line))
    # The tail of the title's first "y": ink below its baseline, in the
    # lowest fifth of its box, where the "a" beside it has none.
    picture = pixels_of(shot)
    broken, joins = broken_lines(picture, found['ratio'], found['boxes'], line)
    if not joins:
        problem('no vertical line of the box to look at')
    for text in broken:
        problem('the box\'s line breaks between %s' % text)
    found['joins'] = joins
    by_row = {}
    for box in found['boxes']:
        by_row.setdefault(box[0], []).append(box)
    title_row = next((cells for cells in by_row.values()
                      if title in ''.join(c[1] for c in cells)), None)
    if title_row is None:
        problem('no row of the screen holds the title')
    else:
        text = ''.join(c[1] for c in title_row)
        start = text.index(title)
        def tail(letter):
            cell = title_row[start + title.index(letter)]
            x0, y0, x1, y1 = cell[2:6]
            bottom = min(y1, top + (cell[0] + 1) * line)
            return ink(picture, found['ratio'], (x0, y1 - (y1 - y0) / 5, x1, bottom), (0, 0, 0))
        if tail('y') == 0:
            problem('the tail of the "y" in the title is not drawn')
        if tail('a') != 0:
            problem('the "a" in the title has ink below its baseline: the check sees nothing')
    # The table.
    if found['caption'] != title:
        problem('the table\'s caption %r, not %r' % (found['caption'], title))
    if found['heads'] != ['col', 'col']:
        problem('the table\'s headings %r' % found['heads'])
    rows = [[text for tag, text in r] for r in found['rows']]
    if rows != expected_rows:
        problem('the table\'s rows %r, the JSON\'s groups %r' % (rows, expected_rows))
    if any([tag for tag, text in r] != ['TH', 'TD'] for r in found['rows']):
        problem('a row is not a heading and a cell')
    for tag, text, colour, back in found['texts']:
        fore, alpha = rgb(colour)
        behind, _ = rgb(back)
        ratio = contrast(fore, behind)
        if alpha < 1 or ratio < 4.5:
            problem('%s %r: %s on %s, contrast %.2f' % (tag, text, colour, back, ratio))
    if not found['texts']:
        problem('no text outside the screen')
    # What a screen reader reads: the table, and nothing of the box art.
    read = [n for n in tree if not n.get('ignored')]
    def named(role):
        return [n.get('name', {}).get('value', '') for n in read if n.get('role', {}).get('value') == role]
    if named('table') != [title]:
        problem('the tables a screen reader finds: %r, not one named %r' % (named('table'), title))
    cells = list(zip(named('rowheader'), named('cell')))
    if [list(c) for c in cells] != expected_rows or named('columnheader') != ['Ages', 'Users']:
        problem('a screen reader reads the table as %r, %r' % (named('columnheader'), cells))
    said = '\n'.join(named('StaticText'))
    box_characters = sorted(set(c for c in said if '\u2500' <= c <= '\u259f'))
    if box_characters:
        problem('a screen reader reads the box art: %r' % ''.join(box_characters))
    for row in found['art']:
        if row.strip() and row.strip() != title and row.strip() in said:
            problem('a screen reader reads the art\'s row %r' % row.strip())
    return found


phone = Options()
phone.add_experimental_option('mobileEmulation', {
    'deviceMetrics': {'width': 390, 'height': 844, 'pixelRatio': 3.0, 'mobile': True, 'touch': True},
    'userAgent': 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) '
                 'Chrome/120.0 Mobile Safari/537.36'})
small = look('390', phone, 8, 390)
desktop = Options()
desktop.add_argument('--window-size=1280,800')
large = look('1280', desktop, 16, 1280)
print('\n'.join(problems[:40]))
print('390: %d px window, %.2f px text, %d joins; 1280: %d px window, %.2f px text, %d joins; '
      '%d differences' % (small['width'], small['fontSize'], small.get('joins', 0), large['width'],
                          large['fontSize'], large.get('joins', 0), len(problems)))
sys.exit(1 if problems else 0)
