// The chamber board: asks the server for the day's tiles, draws them, and asks again
// every few seconds. A failed read keeps the last tiles on screen under a banner.
"use strict";

const endereco = new URLSearchParams(location.search);
const intervalo = Math.min(3600, Math.max(5, Number(endereco.get("atualizar")) || 60)) * 1000;
const el = (id) => document.getElementById(id);
let semConexaoDesde = null;
let ultimaResposta = "";
let espera = null;

const hatchings = {
  "nenhuma": "none",
  "diagonal": "repeating-linear-gradient(45deg, rgba(0,0,0,.45) 0 1.5px, transparent 1.5px 7px)",
  "diagonal-inversa": "repeating-linear-gradient(-45deg, rgba(0,0,0,.45) 0 1.5px, transparent 1.5px 7px)",
  "horizontal": "repeating-linear-gradient(0deg, rgba(0,0,0,.45) 0 1.5px, transparent 1.5px 6px)",
  "vertical": "repeating-linear-gradient(90deg, rgba(0,0,0,.45) 0 1.5px, transparent 1.5px 6px)",
  "cruzada": "repeating-linear-gradient(0deg, rgba(0,0,0,.4) 0 1.5px, transparent 1.5px 7px), " +
             "repeating-linear-gradient(90deg, rgba(0,0,0,.4) 0 1.5px, transparent 1.5px 7px)",
};

function numero(n) { return Number(n).toLocaleString("pt-BR"); }
function dois(n) { return String(n).padStart(2, "0"); }
function hora(d, segundos) {
  return dois(d.getHours()) + ":" + dois(d.getMinutes()) + (segundos ? ":" + dois(d.getSeconds()) : "");
}
function hoje() {
  const d = new Date();
  return d.getFullYear() + "-" + dois(d.getMonth() + 1) + "-" + dois(d.getDate());
}
function lista(texto) { return texto.split(/[\s,;]+/).filter((v) => v !== ""); }

// The filters as the server's addresses take them (the command line's options).
function filtros() {
  const q = new URLSearchParams();
  if (el("linha").value) q.append("line", el("linha").value);
  const [a, m, d] = el("data").value.split("-");
  if (d) q.append("date", d + "/" + m + "/" + a);
  lista(el("destinos").value).forEach((v) => q.append("destination", v));
  lista(el("lotes").value).forEach((v) => q.append("lot", v));
  lista(el("camaras").value).forEach((v) => q.append("chamber", v));
  if (el("sequestro").checked) q.append("include-quarantine", "1");
  return q;
}

// Black or white, whichever reads better on the fill, as the printed map chooses.
function tinta(cor) {
  const n = parseInt(cor.slice(1), 16);
  const luz = (0.299 * ((n >> 16) & 255) + 0.587 * ((n >> 8) & 255) + 0.114 * (n & 255)) / 255;
  return luz < 0.5 ? "#fff" : "#000";
}

function aparencia(span, destino) {
  const cor = destino ? destino.cor : "#999999";
  span.style.backgroundColor = cor;
  span.style.backgroundImage = destino ? hatchings[destino.hachura] || "none" : "none";
  span.style.color = tinta(cor);
}

function criar(tag, classe, texto) {
  const e = document.createElement(tag);
  if (classe) e.className = classe;
  if (texto !== undefined) e.textContent = texto;
  return e;
}

function quadroDaCamara(c, destinos, unidade) {
  const q = criar("section", "camara" + (c.sequestro ? " sequestro" : ""));
  q.dataset.camara = c.camara;
  const topo = criar("div", "topo");
  topo.append(criar("span", "legenda-camara", c.camara), criar("span", "maturacao", c.maturacao));
  q.append(topo);

  const meio = criar("div", "meio");
  const total = criar("div");
  total.append(criar("div", "total", numero(c.metades)), criar("div", "unidade", unidade));
  meio.append(total);
  const direita = criar("div");
  if (c.sequestro) direita.append(criar("div", "selo", "SEQUESTRO"));
  if (c.capacidade !== null) {
    direita.append(criar("div", "capacidade",
      "Capacidade " + numero(c.capacidade) + " - ocupação " + numero(c.ocupacao) + " %"));
    const medidor = criar("div", "medidor" + (c.metades > c.capacidade ? " cheia" : ""));
    const cheio = criar("i");
    cheio.style.width = Math.min(100, c.ocupacao) + "%";
    medidor.append(cheio);
    direita.append(medidor);
  }
  meio.append(direita);
  q.append(meio);

  const barra = criar("div", "barra");
  for (const parte of c.destinos) {
    const s = criar("span", "", parte.sigla);
    s.style.flexGrow = String(parte.metades);
    s.style.flexBasis = "0";
    s.title = parte.sigla + ": " + numero(parte.metades);
    aparencia(s, destinos.find((d) => d.sigla === parte.sigla));
    barra.append(s);
  }
  if (c.destinos.length === 0) barra.hidden = true;
  q.append(barra);

  const numeros = criar("div", "numeros");
  numeros.append(criar("span", "lotes", "Lotes: " + numero(c.lotes)),
                 criar("span", "nao-conformes", "Não conformes: " + numero(c.naoConformes)),
                 criar("span", "com-anomalias", "Com anomalias: " + numero(c.comAnomalias)));
  q.append(numeros);
  q.append(criar("div", "estado", c.estado));
  return q;
}

function desenha(mapa) {
  const legenda = mapa.destinos.map((d) => {
    const chave = criar("span", "chave");
    const amostra = criar("i");
    aparencia(amostra, d);
    chave.append(amostra, document.createTextNode(d.sigla));
    return chave;
  });
  if (legenda.length) legenda.unshift(criar("strong", "", "Habilitações:"));
  // The new tiles replace the old ones in one step: no blank frame between them.
  el("legenda").replaceChildren(...legenda);
  el("quadro").replaceChildren(...mapa.camaras.map((c) => quadroDaCamara(c, mapa.destinos, mapa.unidade)));
  el("mensagem").hidden = !mapa.mensagem;
  el("mensagem").textContent = mapa.mensagem || "";
}

function avisoDeConexao(falhou) {
  if (falhou && !semConexaoDesde) semConexaoDesde = new Date();
  if (!falhou) semConexaoDesde = null;
  el("aviso").hidden = !semConexaoDesde;
  el("aviso").textContent = semConexaoDesde
    ? "Sem conexão com o banco de dados desde " + hora(semConexaoDesde, false) : "";
}

function arquivos(q) {
  const com = (extra) => { const c = new URLSearchParams(q); for (const [k, v] of extra) c.append(k, v); return c; };
  el("baixa-pdf").href = "download/relatorio.pdf?" + com([["mapa", "1"]]);
  el("baixa-xlsx").href = "download/planilha.xlsx?" + q;
  el("baixa-csv").href = "download/carcacas.csv?" + q;
  el("baixa-png").href = "download/mapa.png?" + q;
}

async function atualiza() {
  clearTimeout(espera);
  const q = filtros();
  arquivos(q);
  try {
    const resposta = await fetch("api/mapa?" + q, { cache: "no-store" });
    const texto = await resposta.text();
    if (resposta.status === 503) {
      avisoDeConexao(true);
    } else if (!resposta.ok) {
      avisoDeConexao(false);
      el("mensagem").hidden = false;
      el("mensagem").textContent = JSON.parse(texto).erro;
    } else {
      avisoDeConexao(false);
      if (texto !== ultimaResposta) desenha(JSON.parse(texto));
      ultimaResposta = texto;
      el("atualizado").textContent = "Atualizado às " + hora(new Date(), true);
    }
  } catch (e) {
    avisoDeConexao(true);
  }
  espera = setTimeout(atualiza, semConexaoDesde ? Math.min(intervalo, 10000) : intervalo);
}

async function linhas() {
  const resposta = await fetch("api/linhas", { cache: "no-store" });
  if (!resposta.ok) throw new Error(String(resposta.status));
  const escolhida = endereco.get("linha");
  el("linha").replaceChildren(...(await resposta.json()).map((l) => {
    const o = criar("option", "", l.descricao);
    o.value = String(l.id);
    o.selected = escolhida === String(l.id);
    return o;
  }));
}

async function inicia() {
  el("data").value = endereco.get("data") || hoje();
  for (;;) {
    try { await linhas(); break; } catch (e) {
      avisoDeConexao(true);
      await new Promise((r) => setTimeout(r, Math.min(intervalo, 10000)));
    }
  }
  el("escolha").addEventListener("submit", (e) => { e.preventDefault(); atualiza(); });
  el("linha").addEventListener("change", atualiza);
  el("data").addEventListener("change", atualiza);
  atualiza();
}

inicia();
