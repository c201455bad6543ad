-- Slaughter, classification and chambers (schema voran_pec).

-- Per-company report settings (flags 0/1).
CREATE TABLE parametros (
    codigo_empresa                 INTEGER    NOT NULL PRIMARY KEY,
    data_emissao_relatorio         NUMERIC(1) NOT NULL DEFAULT 0,
    utiliza_desclassificacao_banda NUMERIC(1) NOT NULL DEFAULT 0
);

-- Slaughter destinations (markets). tipo_destino 'P' marks the destinations a
-- carcass is classified for; prioridade orders them, the most demanding first;
-- limite_ph is the highest pH a half may show to be accepted (none: any pH).
CREATE TABLE destino_abate (
    id_destino_abate INTEGER     NOT NULL PRIMARY KEY,
    sigla            VARCHAR(10) NOT NULL,
    descricao        VARCHAR(60) NOT NULL,
    tipo_destino     VARCHAR(1)  NOT NULL,
    prioridade       INTEGER,
    limite_ph        NUMERIC(4,2),
    ativo            NUMERIC(1)  NOT NULL DEFAULT 1
);

-- Reasons a carcass is declassified; codigo also numbers the anomalies recorded
-- in historico_anomalia.
CREATE TABLE motivo_desclassificacao (
    sigla     VARCHAR(10) NOT NULL PRIMARY KEY,
    codigo    INTEGER     NOT NULL UNIQUE,
    descricao VARCHAR(60) NOT NULL
);

-- Carcass typifications; graxaria = 1 sends the half to the rendering plant for
-- the reason in motivo_desclassificacao.
CREATE TABLE tipificacao_gado (
    id_tipificacao_gado     INTEGER     NOT NULL PRIMARY KEY,
    sigla                   VARCHAR(10) NOT NULL,
    descricao               VARCHAR(60) NOT NULL,
    graxaria                NUMERIC(1)  NOT NULL DEFAULT 0,
    motivo_desclassificacao VARCHAR(40)
);

-- Cattle owners and their farms.
CREATE TABLE pecuarista (
    id_pecuarista INTEGER      NOT NULL PRIMARY KEY,
    nome          VARCHAR(100) NOT NULL
);

CREATE TABLE propriedade_rural (
    id_propriedade_rural INTEGER      NOT NULL PRIMARY KEY,
    id_pecuarista        INTEGER      NOT NULL,
    nome                 VARCHAR(100) NOT NULL,
    municipio            VARCHAR(60),
    uf                   VARCHAR(2)
);

-- A purchase of cattle from one owner's farm, for one company and line.
CREATE TABLE ordem_compra_gado (
    id_ordem_compra_gado INTEGER NOT NULL PRIMARY KEY,
    codigo_empresa       INTEGER NOT NULL,
    id_linha_producao    INTEGER NOT NULL,
    id_pecuarista        INTEGER,
    id_propriedade_rural INTEGER,
    data_compra          DATE,
    quantidade           INTEGER
);

-- A slaughter lot: the animals of one purchase order slaughtered together on one
-- date. sequencia numbers the lots of a company's day; id_destino_abate is the
-- destination the lot was bought for.
CREATE TABLE lote_abate (
    id_lote_abate        INTEGER NOT NULL PRIMARY KEY,
    id_ordem_compra_gado INTEGER NOT NULL,
    sequencia            INTEGER NOT NULL,
    data                 DATE    NOT NULL,
    id_destino_abate     INTEGER,
    quantidade           INTEGER
);
CREATE INDEX lote_abate_ordem ON lote_abate (id_ordem_compra_gado);
CREATE INDEX lote_abate_data ON lote_abate (data);

-- Animal identification documents of the traceability system. An animal with a
-- document that is not declassified counts as traced.
CREATE TABLE dia (
    id_dia          INTEGER    NOT NULL PRIMARY KEY,
    numero_dia      INTEGER    NOT NULL,
    data_emissao    DATE,
    desclassificado NUMERIC(1) NOT NULL DEFAULT 0
);

-- One slaughtered animal. Side A (no suffix) and side B (suffix _b) are the two
-- carcass halves: typification, storage address (which names the chamber) and
-- destinations (procedencia_camara: set in the chamber; procedencia_classfinal:
-- the final classification; both ids of destino_abate). A company that does not
-- classify each half on its own records side A only and leaves the _b columns
-- empty. resultado_classificacao: 'EX' classified for export, 'NE' not for export
-- (motivo_desclassificacao names why, a sigla of motivo_desclassificacao), 'NR'
-- not traced, empty while not classified.
CREATE TABLE registro_abate (
    id_registro_abate          INTEGER      NOT NULL PRIMARY KEY,
    codigo_empresa             INTEGER      NOT NULL,
    data_abate                 DATE         NOT NULL,
    data_hora_abate            TIMESTAMP,
    sequencia_abate            INTEGER      NOT NULL,
    id_lote_abate              INTEGER      NOT NULL,
    id_dia                     INTEGER,
    numero_brinco              INTEGER,
    id_tipificacao             INTEGER,
    id_tipificacao_b           INTEGER,
    id_endereco_almoxarifado   INTEGER,
    id_endereco_almoxarifado_b INTEGER,
    procedencia_camara         INTEGER,
    procedencia_camara_b       INTEGER,
    procedencia_classfinal     INTEGER,
    procedencia_classfinal_b   INTEGER,
    resultado_classificacao    VARCHAR(2),
    motivo_desclassificacao    VARCHAR(10),
    ph                         NUMERIC(4,2),
    ph_b                       NUMERIC(4,2),
    peso                       NUMERIC(7,2),
    peso_b                     NUMERIC(7,2)
);
CREATE INDEX registro_abate_data ON registro_abate (data_abate);
CREATE INDEX registro_abate_lote ON registro_abate (id_lote_abate);

-- Control points of the slaughter line, in the order a carcass passes them.
CREATE TABLE ponto_controle (
    ponto_controle VARCHAR(10) NOT NULL PRIMARY KEY,
    descricao      VARCHAR(60) NOT NULL,
    ordem          INTEGER     NOT NULL
);

CREATE VIEW v_descricao_ponto_controle AS
    SELECT ponto_controle, descricao, ordem FROM ponto_controle;

-- Anomalies found on a carcass at a control point. banda: 'A' or 'B' for one
-- half, 'AB' for the whole carcass (companies that do not classify each half on
-- its own). codigo_anomalia: a codigo of motivo_desclassificacao.
-- resultado_classificacao: 'NR' and 'NE' make the half non-conforming, 'LB' the
-- anomaly was found and released.
CREATE TABLE historico_anomalia (
    id_historico_anomalia   INTEGER     NOT NULL PRIMARY KEY,
    id_registro_abate       INTEGER     NOT NULL,
    ponto_controle          VARCHAR(10) NOT NULL,
    banda                   VARCHAR(2)  NOT NULL,
    codigo_anomalia         INTEGER,
    resultado_classificacao VARCHAR(2),
    data_hora               TIMESTAMP
);
CREATE INDEX historico_anomalia_registro ON historico_anomalia (id_registro_abate);

-- When a chamber was opened for the halves of a slaughter date and when it was
-- closed (empty while still open); maturacao = 1 when the meat matures in it.
CREATE TABLE historico_abertura_camara (
    id_historico_abertura_camara INTEGER    NOT NULL PRIMARY KEY,
    id_camara                    INTEGER    NOT NULL,
    data_abate                   DATE       NOT NULL,
    data_abertura_camara         TIMESTAMP,
    data_fechamento_camara       TIMESTAMP,
    maturacao                    NUMERIC(1) NOT NULL DEFAULT 0
);
CREATE INDEX historico_abertura_camara_data ON historico_abertura_camara (data_abate, id_camara);
