'use strict';
// The phone's stock-take: sign in, choose a stock-take, scan labels with the
// camera or type a code. Every scan goes into a queue in the page's storage
// first and is sent in order, so scans made without a network are sent once
// it returns; each carries its own id, so one sent twice counts once.
(() => {
  const $ = (id) => document.getElementById(id);
  const QueueKey = 'stocktake-queue';
  const Kinds = { '已计数': 'counted', '不在盘点范围': 'scope', '无此资产': 'unknown', '已扫描过': 'repeated' };
  const SameLabelMs = 3000; // the camera sees one label in many frames

  let current = null;   // key of the stock-take being counted
  let accountSet = null; // of the signed-in user: queued scans belong to one
  let sending = false;
  let stream = null;
  let decode = null;
  let last = { code: '', at: 0 };
  let audio = null;
  let wasSignedIn = false; // an ended session is worth a word, a first visit is not
  const wanted = new URLSearchParams(location.search).get('pd');

  function show(page) {
    for (const id of ['signInPage', 'listPage', 'countPage']) $(id).hidden = id !== page;
    $('signOut').hidden = page === 'signInPage';
  }

  class Offline extends Error {}

  async function api(path, body) {
    const init = { credentials: 'same-origin', cache: 'no-store' };
    if (body !== undefined) {
      init.method = 'POST';
      init.headers = { 'Content-Type': 'application/json' };
      init.body = JSON.stringify(body);
    }
    let response;
    try {
      response = await fetch(path, init);
    } catch (e) {
      throw new Offline(e.message);
    }
    let data = {};
    try { data = await response.json(); } catch (e) { /* an empty answer */ }
    if (response.status === 401 && data.signIn) signedOut(wasSignedIn ? data.error : '');
    return { status: response.status, ok: response.ok, data };
  }

  // Sign-in

  async function signedOut(message) {
    accountSet = null; // nothing is sent until someone signs in again
    stopCamera();
    show('signInPage');
    $('who').textContent = '';
    $('signInMessage').textContent = message || '';
    try {
      const reply = await api('/api/accountsets');
      const select = $('accountSet');
      const chosen = select.value || localStorage.getItem('stocktake-accountset');
      select.replaceChildren(...(reply.data.accountSets || []).map((set) => new Option(`${set.id}. ${set.name}`, set.id)));
      if (chosen) select.value = chosen;
    } catch (e) {
      $('signInMessage').textContent = '无法连接服务器，请检查网络';
    }
    $('user').value = $('user').value || localStorage.getItem('stocktake-user') || '';
  }

  async function signIn() {
    $('signInMessage').textContent = '';
    const body = { accountSet: $('accountSet').value, user: $('user').value.trim(), password: $('password').value };
    let reply;
    try {
      reply = await api('/api/signin', body);
    } catch (e) {
      $('signInMessage').textContent = '无法连接服务器，请检查网络';
      return;
    }
    $('password').value = '';
    if (!reply.ok) {
      $('signInMessage').textContent = reply.data.error || '登录失败';
      return;
    }
    localStorage.setItem('stocktake-accountset', body.accountSet);
    localStorage.setItem('stocktake-user', body.user);
    signedIn(reply.data);
  }

  function signedIn(who) {
    wasSignedIn = true;
    accountSet = String(who.accountSet);
    $('who').textContent = `${who.user}（帐套${who.accountSet}）`;
    const key = wanted || sessionStorage.getItem('stocktake-current');
    if (key) open(key); else list();
    send();
  }

  async function signOut() {
    const waiting = queue().length;
    if (waiting && !confirm(`还有 ${waiting} 条扫描未发送，退出后要重新登录才能发送。确定退出吗？`)) return;
    try { await api('/api/signout', {}); } catch (e) { /* signed out here all the same */ }
    sessionStorage.removeItem('stocktake-current');
    current = null;
    signedOut('');
  }

  // Choosing a stock-take

  async function list() {
    stopCamera();
    current = null;
    sessionStorage.removeItem('stocktake-current');
    show('listPage');
    $('listMessage').textContent = '';
    let reply;
    try {
      reply = await api('/api/stocktakes');
    } catch (e) {
      $('listMessage').textContent = '无法连接服务器，请检查网络';
      return;
    }
    if (!reply.ok) return;
    const items = (reply.data.stockTakes || []).map((take) => {
      const button = document.createElement('button');
      button.textContent = take.number || take.key;
      const detail = document.createElement('small');
      detail.textContent = [take.scope, take.counter && `盘点人 ${take.counter}`, take.date].filter(Boolean).join(' · ');
      button.append(detail);
      button.addEventListener('click', () => open(take.key));
      const item = document.createElement('li');
      item.append(button);
      return item;
    });
    $('stockTakes').replaceChildren(...items);
    if (!items.length) $('listMessage').textContent = '还没有盘点单：请先在电脑上新增资产盘点并保存';
  }

  async function open(key) {
    let reply;
    try {
      reply = await api(`/api/stocktakes/${encodeURIComponent(key)}`);
    } catch (e) {
      $('listMessage').textContent = '无法连接服务器，请检查网络';
      show('listPage');
      return;
    }
    if (reply.status === 401) return;
    if (!reply.ok) {
      await list();
      $('listMessage').textContent = reply.data.error || '打不开这张盘点单';
      return;
    }
    const take = reply.data;
    current = take.key;
    sessionStorage.setItem('stocktake-current', current);
    $('number').textContent = take.number || take.key;
    $('scope').textContent = `${take.scope}${take.counter ? ' · 盘点人 ' + take.counter : ''}`;
    totals(take.totals);
    $('recent').replaceChildren(...(take.recent || []).map(recentItem));
    showResult('', '对准资产标签扫描');
    show('countPage');
  }

  function totals(t) {
    if (!t) return;
    $('counted').textContent = t.counted;
    $('book').textContent = t.book;
    $('actual').textContent = t.actual;
    $('firstScan').hidden = !(t.scans === 0 && t.lines > 0);
  }

  // Scans and their queue

  function queue() {
    try { return JSON.parse(localStorage.getItem(QueueKey)) || []; } catch (e) { return []; }
  }

  function keep(items) {
    localStorage.setItem(QueueKey, JSON.stringify(items));
    $('pending').textContent = items.length;
  }

  function newId() {
    const bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  // The phone's local time: the day the scan was made, also when sent later.
  function localTime() {
    const now = new Date();
    return new Date(now.getTime() - now.getTimezoneOffset() * 60000).toISOString().slice(0, 19);
  }

  function scanned(text) {
    const code = text.trim();
    if (!code || !current) return;
    const now = Date.now();
    if (code === last.code && now - last.at < SameLabelMs) return;
    last = { code, at: now };
    keep([...queue(), { id: newId(), set: accountSet, key: current, code, at: localTime() }]);
    showResult('queued', `${code}：发送中…`);
    send();
  }

  async function send() {
    if (sending || accountSet === null) return;
    sending = true;
    try {
      // Scans of another account set wait for a sign-in to theirs: the same
      // stock-take key may name another stock-take there.
      const mine = () => queue().filter((s) => !s.set || s.set === accountSet);
      for (let items = mine(); items.length; items = mine()) {
        const scan = items[0];
        let reply;
        try {
          reply = await api(`/api/stocktakes/${encodeURIComponent(scan.key)}/scans`,
            { id: scan.id, code: scan.code, at: scan.at });
        } catch (e) {
          if (!(e instanceof Offline)) throw e;
          network(false);
          showResult('queued', `${items.length} 条扫描已存在本机，联网后自动发送`);
          feedback('queued');
          break;
        }
        network(true);
        // Signed out, or the server in trouble: kept for later.
        if (reply.status === 401 || reply.status >= 500) break;
        keep(queue().filter((s) => s.id !== scan.id));
        if (!reply.ok) {
          showResult('error', `${scan.code}：${reply.data.error || '服务器拒绝了这条扫描'}`);
          feedback('error');
        } else if (scan.key === current) {
          counted(reply.data);
        }
      }
    } finally {
      sending = false;
    }
  }

  function describe(scan) {
    const who = scan.assetNumber || scan.code;
    return `${who}${scan.assetName ? ' ' + scan.assetName : ''}`;
  }

  function recentItem(scan) {
    const item = document.createElement('li');
    item.textContent = describe(scan);
    const result = document.createElement('b');
    result.textContent = scan.result;
    result.className = Kinds[scan.result] || 'unknown';
    item.append(result);
    return item;
  }

  function counted(scan) {
    const kind = Kinds[scan.result] || 'unknown';
    showResult(kind, `${describe(scan)}：${scan.result}`);
    feedback(kind);
    totals(scan.totals);
    if (!scan.again) {
      const list = $('recent');
      list.prepend(recentItem(scan));
      while (list.children.length > 20) list.lastChild.remove();
    }
  }

  function showResult(kind, text) {
    const box = $('result');
    box.className = `result ${kind}`;
    box.textContent = text;
  }

  function network(online) {
    const box = $('network');
    box.className = online ? 'network' : 'network offline';
    box.textContent = online ? '' : '无网络：扫描先存在本机，联网后自动发送';
  }

  // A beep and a buzz: a good scan sounds high and short, anything else low.
  function feedback(kind) {
    const good = kind === 'counted';
    if (navigator.vibrate) navigator.vibrate(good ? 60 : [60, 60, 60]);
    if (!audio) return;
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.frequency.value = good ? 1320 : 440;
    gain.gain.value = 0.15;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + (good ? 0.08 : 0.25));
  }

  function unlockAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!audio && Context) audio = new Context();
    if (audio && audio.state === 'suspended') audio.resume();
  }

  // The camera

  async function makeDecoder(video) {
    if ('BarcodeDetector' in window) {
      try {
        const formats = await BarcodeDetector.getSupportedFormats();
        if (formats.includes('code_128') && formats.includes('qr_code')) {
          const detector = new BarcodeDetector({ formats: ['code_128', 'qr_code'] });
          return async () => {
            const found = await detector.detect(video);
            return found.length ? found[0].rawValue : null;
          };
        }
      } catch (e) { /* the library below then */ }
    }
    const hints = new Map();
    hints.set(ZXing.DecodeHintType.POSSIBLE_FORMATS, [ZXing.BarcodeFormat.CODE_128, ZXing.BarcodeFormat.QR_CODE]);
    hints.set(ZXing.DecodeHintType.TRY_HARDER, true);
    const reader = new ZXing.MultiFormatReader();
    reader.setHints(hints);
    const canvas = document.createElement('canvas');
    const context = canvas.getContext('2d', { willReadFrequently: true });
    return async () => {
      const width = video.videoWidth;
      const height = video.videoHeight;
      if (!width || !height) return null;
      const scale = Math.min(1, 1280 / Math.max(width, height));
      canvas.width = Math.round(width * scale);
      canvas.height = Math.round(height * scale);
      context.drawImage(video, 0, 0, canvas.width, canvas.height);
      const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
      const luminance = new Uint8ClampedArray(canvas.width * canvas.height);
      for (let i = 0, j = 0; i < luminance.length; i += 1, j += 4)
        luminance[i] = (rgba[j] * 77 + rgba[j + 1] * 150 + rgba[j + 2] * 29) >> 8;
      const source = new ZXing.RGBLuminanceSource(luminance, canvas.width, canvas.height);
      try {
        return reader.decodeWithState(new ZXing.BinaryBitmap(new ZXing.HybridBinarizer(source))).getText();
      } catch (e) {
        return null;
      }
    };
  }

  async function startCamera() {
    unlockAudio();
    if (stream) { stopCamera(); return; }
    const video = $('video');
    try {
      stream = await navigator.mediaDevices.getUserMedia({
        audio: false, video: { facingMode: 'environment', width: { ideal: 1280 }, height: { ideal: 720 } } });
    } catch (e) {
      showResult('error', `无法打开相机：${e.name === 'NotAllowedError' ? '请允许本页使用相机' : e.message}`);
      return;
    }
    video.srcObject = stream;
    await video.play();
    $('camera').parentElement.classList.add('on');
    $('camera').textContent = '关闭相机';
    decode = await makeDecoder(video);
    look(stream);
  }

  function look(running) {
    if (stream !== running) return;
    decode().then((code) => { if (code) scanned(code); }, () => {})
      .finally(() => setTimeout(() => look(running), 120));
  }

  function stopCamera() {
    if (!stream) return;
    for (const track of stream.getTracks()) track.stop();
    stream = null;
    $('video').srcObject = null;
    $('camera').parentElement.classList.remove('on');
    $('camera').textContent = '打开相机扫描';
  }

  // Wiring

  $('signIn').addEventListener('click', signIn);
  $('password').addEventListener('keydown', (e) => { if (e.key === 'Enter') signIn(); });
  $('signOut').addEventListener('click', signOut);
  $('back').addEventListener('click', list);
  $('camera').addEventListener('click', startCamera);
  $('typed').addEventListener('submit', (e) => {
    e.preventDefault();
    unlockAudio();
    last = { code: '', at: 0 }; // a typed code is meant, even twice
    scanned($('code').value);
    $('code').value = '';
  });
  window.addEventListener('online', () => { network(true); send(); });
  window.addEventListener('offline', () => network(false));
  setInterval(() => { if (queue().length) send(); }, 5000);

  keep(queue());
  api('/api/session').then((reply) => { if (reply.ok) signedIn(reply.data); }, () => {
    show('signInPage');
    $('signInMessage').textContent = '无法连接服务器，请检查网络';
  });
})();
