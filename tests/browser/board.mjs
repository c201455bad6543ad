// The chamber board as people see it: Debian's chromium, headless, loads the board
// on a television's screen and on a phone's, reads the tiles off the page and finds
// the API's figures in them; saves what it saw as pictures.
//
//   node board.mjs BOARD_URL DATE(yyyy-mm-dd) OUTPUT_FOLDER
import puppeteer from "puppeteer-core";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const [base, dia, saida] = process.argv.slice(2);
const [a, m, d] = dia.split("-");
const falhas = [];
const confere = (ok, texto) => { if (!ok) falhas.push(texto); };
const numero = (n) => Number(n).toLocaleString("pt-BR");

const perfil = fs.mkdtempSync(path.join(os.tmpdir(), "r08-chromium-"));
const navegador = await puppeteer.launch({
  executablePath: process.env.R08_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir: perfil,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
try {
  const api = await (await fetch(`${base}api/mapa?date=${d}/${m}/${a}`)).json();
  confere(api.camaras.length > 0, "a API não tem câmaras no dia");
  for (const [nome, largura, altura] of [["televisao", 1920, 1080], ["telefone", 390, 844]]) {
    const pagina = await navegador.newPage();
    const externos = [];
    // The browser's own pictures (data: addresses) are no fetch.
    pagina.on("request", (r) => {
      if (!r.url().startsWith(base) && !r.url().startsWith("data:")) externos.push(r.url());
    });
    await pagina.setViewport({ width: largura, height: altura });
    await pagina.goto(`${base}?data=${dia}`, { waitUntil: "networkidle0" });
    await pagina.waitForFunction(() => /^Atualizado às \d\d:\d\d:\d\d$/.test(
      document.getElementById("atualizado").textContent), { timeout: 30000 });
    const quadros = await pagina.$$eval("section.camara", (qs) => qs.map((q) => ({
      camara: q.querySelector(".legenda-camara").textContent,
      total: q.querySelector(".total").textContent,
      lotes: q.querySelector(".lotes").textContent,
      naoConformes: q.querySelector(".nao-conformes").textContent,
      comAnomalias: q.querySelector(".com-anomalias").textContent,
      estado: q.querySelector(".estado").textContent,
      maturacao: q.querySelector(".maturacao").textContent,
      sequestro: !!q.querySelector(".selo"),
      capacidade: q.querySelector(".capacidade")?.textContent ?? null,
      partes: [...q.querySelectorAll(".barra span")].map((s) => s.textContent),
      visivel: q.getBoundingClientRect().bottom <= window.innerHeight,
    })));
    confere(quadros.length === api.camaras.length,
      `${nome}: ${quadros.length} quadros na página, ${api.camaras.length} na API`);
    api.camaras.forEach((c, i) => {
      const q = quadros[i] || {};
      const esperado = {
        camara: c.camara, total: numero(c.metades), lotes: `Lotes: ${numero(c.lotes)}`,
        naoConformes: `Não conformes: ${numero(c.naoConformes)}`,
        comAnomalias: `Com anomalias: ${numero(c.comAnomalias)}`, estado: c.estado,
        maturacao: c.maturacao, sequestro: c.sequestro,
        capacidade: c.capacidade === null ? null
          : `Capacidade ${numero(c.capacidade)} - ocupação ${numero(c.ocupacao)} %`,
        partes: c.destinos.map((p) => p.sigla),
      };
      for (const k of Object.keys(esperado))
        confere(JSON.stringify(q[k]) === JSON.stringify(esperado[k]),
          `${nome}, ${c.camara}, ${k}: página ${JSON.stringify(q[k])}, API ${JSON.stringify(esperado[k])}`);
    });
    const medidas = await pagina.evaluate(() => ({
      largura: document.documentElement.scrollWidth, altura: document.documentElement.scrollHeight,
      janela: window.innerWidth, alturaJanela: window.innerHeight,
      fonteDoTotal: parseFloat(getComputedStyle(document.querySelector(".total")).fontSize),
    }));
    confere(medidas.largura <= medidas.janela, `${nome}: a página rola para o lado (${medidas.largura} px)`);
    if (nome === "televisao") {
      // Up to sixteen tiles stand on the screen whole, the totals large enough to read from 3 m.
      confere(quadros.length > 16 || quadros.every((q) => q.visivel), `${nome}: há quadros fora da tela`);
      confere(medidas.fonteDoTotal >= 48, `${nome}: total em ${medidas.fonteDoTotal} px`);
    }
    confere(externos.length === 0, `${nome}: pedidos fora do quadro: ${externos.join(", ")}`);
    await pagina.screenshot({ path: path.join(saida, `board-${nome}.png`), fullPage: true });
    await pagina.close();
  }

  // A plant's sixteen chambers on the television: the day's tiles repeated to sixteen
  // must all stand on the screen, with no scrolling either way.
  {
    const pagina = await navegador.newPage();
    await pagina.setViewport({ width: 1920, height: 1080 });
    const dezesseis = { ...api, camaras: Array.from({ length: 16 }, (_, i) =>
      ({ ...api.camaras[i % api.camaras.length], camara: `${i + 1} - Câmara de Resfriamento ${i + 1}` })) };
    await pagina.setRequestInterception(true);
    pagina.on("request", (r) => r.url().includes("/api/mapa")
      ? r.respond({ status: 200, contentType: "application/json; charset=utf-8", body: JSON.stringify(dezesseis) })
      : r.continue());
    await pagina.goto(`${base}?data=${dia}`, { waitUntil: "networkidle0" });
    await pagina.waitForFunction(() => document.querySelectorAll("section.camara").length === 16);
    const fora = await pagina.$$eval("section.camara", (qs) =>
      qs.filter((q) => q.getBoundingClientRect().bottom > window.innerHeight).length);
    const rola = await pagina.evaluate(() => document.documentElement.scrollHeight > window.innerHeight
      || document.documentElement.scrollWidth > window.innerWidth);
    confere(fora === 0 && !rola, `dezesseis câmaras: ${fora} quadros fora da tela, rolagem ${rola}`);
    await pagina.screenshot({ path: path.join(saida, "board-dezesseis.png") });
    await pagina.close();
  }

  // The database out of reach: the server answers the figures with 503 (its own
  // test stops a real server for that); the page keeps its tiles under the banner
  // and drops the banner once the figures come again.
  const pagina = await navegador.newPage();
  await pagina.setViewport({ width: 1920, height: 1080 });
  let foraDoAr = false;
  await pagina.setRequestInterception(true);
  pagina.on("request", (r) => {
    if (foraDoAr && r.url().includes("/api/mapa"))
      r.respond({ status: 503, contentType: "application/json; charset=utf-8",
                  body: JSON.stringify({ erro: "Sem conexão com o banco de dados." }) });
    else
      r.continue();
  });
  await pagina.goto(`${base}?data=${dia}&atualizar=5`, { waitUntil: "networkidle0" });
  await pagina.waitForSelector("section.camara");
  foraDoAr = true;
  await pagina.waitForFunction(() => /^Sem conexão com o banco de dados desde \d\d:\d\d$/.test(
    document.getElementById("aviso").textContent) && !document.getElementById("aviso").hidden, { timeout: 30000 });
  confere(await pagina.$$eval("section.camara", (qs) => qs.length) === api.camaras.length,
    "sem conexão: os últimos quadros saíram da tela");
  await pagina.screenshot({ path: path.join(saida, "board-sem-conexao.png") });
  foraDoAr = false;
  await pagina.waitForFunction(() => document.getElementById("aviso").hidden, { timeout: 30000 });
  await pagina.close();
} finally {
  await navegador.close();
  fs.rmSync(perfil, { recursive: true, force: true });
}
if (falhas.length) {
  console.error(falhas.join("\n"));
  process.exit(1);
}
console.log("O quadro mostra os números da API na televisão e no telefone.");
