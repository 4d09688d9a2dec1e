// Drives the phone stock-take page in Debian's headless Chromium, its camera
// fed a video of printed labels: sign in, count by camera, count one typed
// code with the network cut, and see it sent once the network returns.
// Usage: node phonepage.cjs <settings.json>; exits 0 when every step passed.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const CDP = require('chrome-remote-interface');

const settings = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const StepMs = 90000; // a step that has not happened by then never will

function startChromium(profile) {
  const args = [
    '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--no-default-browser-check', `--user-data-dir=${profile}`,
    '--remote-debugging-port=0', '--remote-debugging-address=127.0.0.1',
    // The server's own certificate, as a phone trusts it once by hand.
    '--ignore-certificate-errors',
    '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
    `--use-file-for-fake-video-capture=${settings.video}`,
    'about:blank'];
  const browser = spawn(settings.chromium, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  const port = new Promise((resolve, reject) => {
    let seen = '';
    browser.stderr.on('data', (chunk) => {
      seen += chunk;
      const found = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(seen);
      if (found) resolve(Number(found[1]));
    });
    browser.on('exit', (code) => reject(new Error(`chromium ended (${code}): ${seen}`)));
  });
  return { browser, port };
}

async function main() {
  // A fresh profile in the caller's temporary folder, which it removes.
  const profile = settings.profile || fs.mkdtempSync(path.join(os.tmpdir(), 'phonepage-'));
  const { browser, port } = startChromium(profile);
  let client;
  try {
    const debugPort = await port;
    const pages = await CDP.List({ port: debugPort });
    client = await CDP({ port: debugPort, target: pages.find((t) => t.type === 'page') });
    const { Page, Runtime, Network } = client;
    await Promise.all([Page.enable(), Runtime.enable(), Network.enable()]);
    // A phone's screen.
    await client.Emulation.setDeviceMetricsOverride({ width: 390, height: 844, deviceScaleFactor: 1, mobile: true });
    Runtime.consoleAPICalled(({ type, args }) => console.log(`page ${type}:`, args.map((a) => a.value).join(' ')));
    Runtime.exceptionThrown(({ exceptionDetails }) => console.log('page exception:', exceptionDetails.text,
      exceptionDetails.exception && exceptionDetails.exception.description));

    const value = async (expression) => {
      const { result, exceptionDetails } = await Runtime.evaluate({ expression, returnByValue: true, awaitPromise: true });
      if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
      return result.value;
    };
    const until = async (what, expression) => {
      const end = Date.now() + StepMs;
      for (;;) {
        // The page may still be loading: not there yet.
        if (await value(expression).catch(() => false)) return;
        if (Date.now() > end) {
          const shown = await value("document.body.innerText").catch((e) => e.message);
          throw new Error(`never: ${what}\n--- the page shows ---\n${shown}`);
        }
        await new Promise((r) => setTimeout(r, 200));
      }
    };
    const text = (id) => `document.getElementById('${id}').textContent`;
    const step = (name) => console.log(`step: ${name}`);

    step('open the address the printed sheet carries');
    await Page.navigate({ url: `${settings.url}?pd=${encodeURIComponent(settings.stockTake)}` });
    await until('the sign-in form', "!document.getElementById('signInPage').hidden && document.getElementById('accountSet').options.length > 0");

    step('a wrong password is refused');
    await value(`document.getElementById('user').value = ${JSON.stringify(settings.user)};
                 document.getElementById('password').value = 'wrong'; document.getElementById('signIn').click()`);
    await until('the refusal', `${text('signInMessage')}.includes('用户名或密码错误')`);

    step('sign in');
    await value(`document.getElementById('password').value = ${JSON.stringify(settings.password)};
                 document.getElementById('signIn').click()`);
    await until('the stock-take from the address', `!document.getElementById('countPage').hidden && ${text('number')} === ${JSON.stringify(settings.stockTake)}`);

    step('scan the labels with the camera');
    await value("document.getElementById('camera').click()");
    await until('both labels counted', `${text('counted')} === '${settings.cameraCounts}'`);
    await value("document.getElementById('camera').click()");
    const recent = await value(`${text('recent')}`);
    for (const number of settings.cameraNumbers) {
      if (!recent.includes(number)) throw new Error(`${number} not among the recent scans: ${recent}`);
    }

    step('cut the network and type a code');
    await Network.emulateNetworkConditions({ offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await value(`document.getElementById('code').value = ${JSON.stringify(settings.typed)};
                 document.getElementById('typed').requestSubmit()`);
    await until('the scan kept on the phone', `${text('pending')} === '1' && ${text('result')}.includes('已存在本机')`);
    const kept = await value("JSON.parse(localStorage.getItem('stocktake-queue'))");
    if (kept.length !== 1 || kept[0].code !== settings.typed) throw new Error(`queue: ${JSON.stringify(kept)}`);
    if (await value(text('counted')) !== settings.cameraCounts) throw new Error('counted without a network');

    step('the network returns');
    await Network.emulateNetworkConditions({ offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await until('the kept scan sent and counted', `${text('pending')} === '0' && ${text('counted')} === '${settings.finalCounts}'`);
    // For a look at the page by a person: PHONEPAGE_SCREENSHOT=file.png
    if (process.env.PHONEPAGE_SCREENSHOT) {
      const { data } = await Page.captureScreenshot({ format: 'png' });
      fs.writeFileSync(process.env.PHONEPAGE_SCREENSHOT, Buffer.from(data, 'base64'));
    }
    console.log('all steps passed');
  } finally {
    if (client) await client.close().catch(() => {});
    if (browser.exitCode === null && browser.signalCode === null) {
      const ended = new Promise((resolve) => browser.once('exit', resolve));
      browser.kill('SIGTERM');
      await ended;
    }
    // Its helper processes may still be leaving files behind.
    if (!settings.profile) {
      try {
        fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch (e) {
        console.log(`left ${profile}: ${e.message}`);
      }
    }
  }
}

main().then(() => process.exit(0), (error) => {
  console.error(error.stack || error);
  process.exit(1);
});
