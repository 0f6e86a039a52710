# Loads a web page of a display screen in headless Chromium (through
# chromium-driver) as a phone shows it and as a desktop window does, and
# checks what a reader of each gets:
#
#   python3 page_on_screens.py PAGE.HTML SUMMARY.JSON TITLE SCREENSHOTS
#
# At 390 x 844 (a phone's, by mobile emulation) and at 1280 x 800: all 80
# columns of the <pre> inside the window and nothing wider than it, its text
# at least 8 or 16 CSS px; every glyph's box inside its own row, and every
# coloured background's, so that nothing of one row is drawn over by the
# next; the tail of the first "y" of the title drawn (pixels of its colour
# below the baseline, where the "a" has none). The page's language is
# English; its table has the caption TITLE and, below a row of headings, a
# row for each of the summary's groups: its label and its count ("<K" where
# hidden); the text outside the <pre> is at least 4.5:1 against its
# background. The page asks for nothing. The screenshots are kept as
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
      boxes.push([row, node.data[i], box.left, box.top, box.right, box.bottom]);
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
    for r, glyph, x0, y0, x1, y1 in found['boxes']:
        if x1 > found['width'] + 0.5:
            problem('row %d: %r ends at %.1f, outside the window' % (r + 1, glyph, x1))
        if y0 < top + r * line - 0.5 or y1 > top + (r + 1) * line + 0.5:
            problem('row %d: %r reaches from %.2f to %.2f, out of its row (%.2f to %.2f)'
                    % (r + 1, glyph, y0, y1, top + r * line, top + (r + 1) * line))
    for y0, y1 in found['backgrounds']:
        r = round((y0 - top) / line)
        if y0 < top + r * line - 0.5 or y1 > top + (r + 1) * line + 0.5:
            problem('a background from %.2f to %.2f is out of its row' % (y0, y1))
    # The tail of the title's first "y": ink below its baseline, in the
    # lowest fifth of its box, where the "a" beside it has none.
    picture = pixels_of(shot)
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
            return ink(picture, found['ratio'], (x0, y1 - (y1 - y0) / 5, x1, y1), (0, 0, 0))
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
print('390: %d px window, %.2f px text; 1280: %d px window, %.2f px text; %d differences'
      % (small['width'], small['fontSize'], large['width'], large['fontSize'], len(problems)))
sys.exit(1 if problems else 0)
