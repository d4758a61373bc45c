// The demonstration survey's press, radio and television reports in a real browser, in English and in
// Polish: the demonstration logon opens each report from the open-report page; the table's
// numbers for several items of its layers agree with plain sums over the generated data (printed by
// quin-demomedia-sums), the chart pane shows an image that decodes, the statistics step holds
// the column indicator, and the exported workbook holds the table's numbers.
// Screenshots of each page go to the screenshot folder.
// Usage: node media_reports.test.js SERVER_EXECUTABLE FILES_FOLDER SUMS_EXECUTABLE DEMO_FOLDER
//          SCREENSHOT_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const { check, expect, run } = require('./harness');

const [serverExe, filesFolder, sumsExe, demoFolder, shots] = process.argv.slice(2);
const expected = JSON.parse(execFileSync(sumsExe, [demoFolder]).toString());

const REPORTS = [
  {
    key: 'radio', file: 'Radio stations by time of day', sums: expected.radio,
    // Share and average quarter-hour are shown as percentages with one decimal.
    shown: [(v) => 100 * v, (v) => 100 * v], decimals: [1, 1],
    // The layer's items the test goes through: [which layer box, its item] after the first.
    steps: [[0, 1]],
    en: { layers: [['06:00 - 09:59'], ['14:00 - 17:59']], subtotal: 'Sub-total',
      stations: ['Radio Fala', 'Radio Melodia', 'Radio Wiadomości', 'Radio Mazury', 'Radio Beskidy'] },
    pl: { layers: [['06:00 - 09:59'], ['14:00 - 17:59']], subtotal: 'Podsumowanie' },
  },
  {
    key: 'press', file: 'Press readership', sums: expected.press,
    // Readership, rating points and reach as percentages with one decimal, frequency with two;
    // reach and frequency come from reading chances kept in single precision.
    shown: [(v) => 100 * v, (v) => 100 * v, (v) => 100 * v, (v) => v], decimals: [1, 1, 1, 2],
    tolerance: 1e-7,
    steps: [],
    en: { layers: [[]], subtotal: 'Sub-total',
      stations: ['Kurier Poranny', 'Gazeta Wieczorna', 'Zdrowie Dziś', 'Auto i Droga'] },
    pl: { layers: [[]], subtotal: 'Podsumowanie' },
  },
  {
    key: 'tv', file: 'Television stations', sums: expected.tv,
    // Rating and share as percentages with one decimal, time viewed with two.
    shown: [(v) => 100 * v, (v) => 100 * v, (v) => v], decimals: [1, 1, 2],
    // Weekdays of the first wave, weekends of the first wave, weekends of the second wave.
    steps: [[0, 1], [1, 1]],
    en: { layers: [['Weekdays', 'Selected waves: Spring 2024'],
      ['Weekends', 'Selected waves: Spring 2024'], ['Weekends', 'Selected waves: Autumn 2024']],
      subtotal: 'Sub-total',
      stations: ['Jedynka', 'Dwójka', 'Kanał Nowy', 'Polska Plus', 'Sport 24', 'Bajka'] },
    pl: { layers: [['Dni powszednie', 'Wybrane fale: Wiosna 2024'],
      ['Weekend', 'Wybrane fale: Wiosna 2024'], ['Weekend', 'Wybrane fale: Jesień 2024']],
      subtotal: 'Podsumowanie' },
  },
];
const LANGS = [
  { code: 'en', open: 'Open', report: 'Report', parameters: 'Parameters', edit: 'Edit...', statistics: 'Statistics',
    indicator: 'Column indicator', cancel: 'Cancel', exportItem: 'Export...', exportButton: 'Export',
    point: '.' },
  { code: 'pl', open: 'Otwórz', report: 'Raport', parameters: 'Parametry', edit: 'Edytuj...', statistics: 'Statystyki',
    indicator: 'Wskaźnik w kolumnach', cancel: 'Anuluj', exportItem: 'Eksportuj...',
    exportButton: 'Eksportuj', point: ',' },
];

// The entries of a ZIP archive (stored or deflated) by name.
function unzip(buf) {
  const files = {};
  let end = buf.length - 22;
  while (end >= 0 && buf.readUInt32LE(end) !== 0x06054b50) --end;
  expect(end >= 0, 'no ZIP directory');
  let at = buf.readUInt32LE(end + 16);
  for (let n = buf.readUInt16LE(end + 10); n > 0; --n) {
    expect(buf.readUInt32LE(at) === 0x02014b50, 'ZIP directory entry');
    const method = buf.readUInt16LE(at + 10);
    const size = buf.readUInt32LE(at + 20);
    const nameLen = buf.readUInt16LE(at + 28);
    const extra = buf.readUInt16LE(at + 30) + buf.readUInt16LE(at + 32);
    const local = buf.readUInt32LE(at + 42);
    const name = buf.toString('utf8', at + 46, at + 46 + nameLen);
    const start = local + 30 + buf.readUInt16LE(local + 26) + buf.readUInt16LE(local + 28);
    const data = buf.subarray(start, start + size);
    files[name] = method === 8 ? zlib.inflateRawSync(data) : data;
    at += 46 + nameLen + extra;
  }
  return files;
}

// The cells of each sheet of a workbook: reference ("B3") to its text or number.
function sheetCells(xlsx) {
  const files = unzip(xlsx);
  const xml = (name) => (files[name] ? files[name].toString('utf8') : '');
  const unescape = (s) => s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'").replace(/&amp;/g, '&');
  const shared = [...xml('xl/sharedStrings.xml').matchAll(/<si>([\s\S]*?)<\/si>/g)]
    .map((m) => unescape([...m[1].matchAll(/<t[^>]*>([\s\S]*?)<\/t>/g)].map((t) => t[1]).join('')));
  return Object.keys(files).filter((k) => /^xl\/worksheets\/sheet\d+\.xml$/.test(k)).sort()
    .map((k) => cellsOf(xml(k), shared, unescape));
}
function cellsOf(sheet, shared, unescape) {
  const cells = {};
  for (const m of sheet.matchAll(/<c r="([A-Z]+\d+)"([^>]*?)(?:\/>|>([\s\S]*?)<\/c>)/g)) {
    const v = /<v>([\s\S]*?)<\/v>/.exec(m[3] || '');
    if (!v) continue;
    cells[m[1]] = /t="s"/.test(m[2]) ? shared[Number(v[1])] : /t="str"/.test(m[2]) ? unescape(v[1])
      : Number(v[1]);
  }
  return cells;
}

run(serverExe, filesFolder, async (browser, base) => {
  fs.mkdirSync(shots, { recursive: true });
  for (const t of LANGS) {
    for (const r of REPORTS) {
      const name = `${t.code}: ${r.key}`;
      const page = await browser.newPage();
      page.setDefaultTimeout(90000);
      const alerts = [];
      page.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
      const submit = async (action) => {
        await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), action()]);
      };
      const shot = (what) => page.screenshot({
        path: path.join(shots, `media_${t.code}_${r.key}_${what}.png`), fullPage: true });
      const cells = () => page.$$eval('.tableregion table.main tr',
        (rows) => rows.map((x) => [...x.cells].map((c) => c.innerText.trim())));
      // Clicks the item Path[last] of the menu bar, hovering over the items leading to it.
      const menu = async (...captions) => {
        const caption = captions.pop();
        for (const c of captions) await page.locator('td[onmouseover]', { hasText: c }).last().hover();
        const item = page.locator(`td.topmenu:has-text("${caption}")`).last();
        await item.waitFor({ state: 'visible' });
        await submit(() => item.click());
      };
      const labels = r.en.stations;  // station names are the same in both languages
      // The rows of the table as the page shows them against the sums of layer item L.
      const expectLayer = async (L) => {
        const shown = await page.$$eval('.layersregion select',
          (boxes) => boxes.map((x) => x.options[x.selectedIndex].text));
        r[t.code].layers[L].forEach((l, i) => expect(shown[i] === l, `layer ${shown} for ${l}`));
        // Each selector shows its item whole: the text as the page's font draws it fits inside
        // the box beside its arrow, and the hint holds it too.
        const fits = await page.$$eval('.layersregion select', (boxes) => boxes.map((x) => {
          const st = getComputedStyle(x);
          const ctx = document.createElement('canvas').getContext('2d');
          ctx.font = `${st.fontStyle} ${st.fontWeight} ${st.fontSize} ${st.fontFamily}`;
          const text = x.options[x.selectedIndex].text;
          return { text, need: ctx.measureText(text).width, room: x.clientWidth - 24, hint: x.title };
        }));
        fits.forEach((f) => expect(f.need <= f.room && f.hint === f.text,
          `selector cuts its item: ${JSON.stringify(f)}`));
        const rows = await cells();
        const want = [r[t.code].subtotal].concat(labels);
        for (let i = 0; i < want.length; ++i) {
          const row = rows.find((x) => x[1] === want[i]);
          expect(row, `row ${want[i]}: ${JSON.stringify(rows)}`);
          r.sums[L][i].forEach((v, c) => {
            const text = r.shown[c](v).toFixed(r.decimals[c]).replace('.', t.point);
            expect(row[2 + c] === text, `${want[i]} column ${c}: ${row[2 + c]}, sums give ${text}`);
          });
        }
      };

      await check(`${name}: the report opens from the open-report page`, async () => {
        await page.goto(base + '?lang=' + t.code, { waitUntil: 'load' });
        await submit(() => page.locator('input.button[value="Demo"]').click());
        await page.selectOption('select', { label: r.file });
        await submit(() => page.locator(`input.button[value="${t.open}"]`).click());
        await expectLayer(0);
        await shot('1_table');
      });

      await check(`${name}: other layer items recalculate the table`, async () => {
        for (let i = 0; i < r.steps.length; ++i) {
          const [box, item] = r.steps[i];
          await submit(() => page.locator('.layersregion select').nth(box).selectOption(String(item)));
          await expectLayer(i + 1);
        }
        await shot('2_layer');
      });

      await check(`${name}: the chart pane shows an image that decodes`, async () => {
        await submit(() => page.click('.subitemregion input[value=">"]'));
        const img = page.locator('.repelemregion img');
        await img.waitFor();
        const size = await img.evaluate(async (e) => {
          if (!e.complete) await new Promise((x) => { e.onload = x; e.onerror = x; });
          return [e.naturalWidth, e.naturalHeight];
        });
        expect(size[0] === 686 && size[1] === 387, 'image size ' + size);
        await shot('3_chart');
      });

      await check(`${name}: the statistics step offers the column indicator`, async () => {
        await submit(() => page.click('.subitemregion input[value="<"]'));
        await menu(t.parameters, t.edit, t.statistics);
        const chosen = await page.locator('select').last().locator('option').allInnerTexts();
        expect(JSON.stringify(chosen) === JSON.stringify([t.indicator]), 'chosen ' + chosen);
        await shot('4_statistics');
        await submit(() => page.locator(`input.button[value="${t.cancel}"]`).click());
        expect(await page.locator('.tableregion table.main').count() === 1, 'back at the table');
      });

      await check(`${name}: the exported workbook holds the table's numbers`, async () => {
        // The first layer items again.
        for (const [box] of r.steps) {
          await submit(() => page.locator('.layersregion select').nth(box).selectOption('0'));
        }
        await menu(t.report, t.exportItem);
        await shot('5_export');
        // The export page is laid out as the other pages: its list stands off the page's edge
        // and each check box has a line of its own.
        const layout = await page.evaluate(() => {
          const box = (e) => e.getBoundingClientRect();
          const list = box(document.querySelector('select'));
          const frame = box(document.querySelector('#quinform'));
          const checks = [...document.querySelectorAll('input[type=checkbox]')]
            .map((c) => box(c.closest('label') || c));
          return { gap: list.left - frame.left, checks: checks.map((c) => [c.top, c.bottom]),
            listBottom: list.bottom };
        });
        expect(layout.gap >= 16, 'the list touches the frame: ' + JSON.stringify(layout));
        expect(layout.checks.length === 2 && layout.checks[0][0] >= layout.listBottom &&
          layout.checks[1][0] >= layout.checks[0][1], 'check boxes: ' + JSON.stringify(layout));
        const [download] = await Promise.all([
          page.waitForEvent('download'),
          page.locator(`input.button[value="${t.exportButton}"]`).click(),
        ]);
        let data = fs.readFileSync(await download.path());
        // Packed, the archive holds the workbook.
        if (!/\.xlsx$/.test(download.suggestedFilename())) {
          const inner = unzip(data);
          data = inner[Object.keys(inner).find((k) => /\.xlsx$/.test(k))];
        }
        const sheets = sheetCells(data);
        // The table's sheet: the one with the sub-total row.
        const sheet = sheets.find((x) => Object.values(x).includes(r[t.code].subtotal));
        expect(sheet, 'no sheet with the table: ' + JSON.stringify(sheets));
        const want = [r[t.code].subtotal].concat(labels);
        for (let i = 0; i < want.length; ++i) {
          const ref = Object.keys(sheet).find((k) => sheet[k] === want[i]);
          expect(ref, `${want[i]} in ${JSON.stringify(sheet)}`);
          const [col, row] = [ref.replace(/\d+/, ''), ref.replace(/[A-Z]+/, '')];
          r.sums[0][i].forEach((v, c) => {
            const cell = sheet[String.fromCharCode(col.charCodeAt(0) + 1 + c) + row];
            // The workbook holds the values themselves (the page shows percentages of them).
            expect(typeof cell === 'number' &&
              Math.abs(cell - v) <= (r.tolerance || 1e-12) * Math.max(1e-3, v),
              `${want[i]} column ${c}: ${cell}, sums give ${v}`);
          });
        }
      });
      expect(alerts.length === 0, 'alerts: ' + JSON.stringify(alerts));
      await page.close();
    }
  }
}, { viewport: { width: 1100, height: 800 } });
