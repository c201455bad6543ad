-- Slaughter, classification and chambers (schema voran_pec).

CREATE SCHEMA voran_pec;

-- Per-company report settings (flags 0/1).
CREATE TABLE voran_pec.parametros (
    codigo_empresa                 BIGINT     NOT NULL PRIMARY KEY,
    data_emissao_relatorio         NUMERIC(1) NOT NULL DEFAULT 0,
    utiliza_desclassificacao_banda NUMERIC(1) NOT NULL DEFAULT 0
);

-- Slaughter destinations (markets). tipo_destino 'P' marks the destinations a
-- carcass is classified for; prioridade orders them, the most demanding first;
-- limite_ph is the highest pH a half may show to be accepted (none: any pH).
CREATE TABLE voran_pec.destino_abate (
    id_destino_abate BIGINT      NOT NULL PRIMARY KEY,
    sigla            VARCHAR(10) NOT NULL,
    descricao        VARCHAR(60) NOT NULL,
    tipo_destino     VARCHAR(1)  NOT NULL,
    prioridade       BIGINT,
    limite_ph        NUMERIC(4,2),
    ativo            NUMERIC(1)  NOT NULL DEFAULT 1
);

-- Reasons a carcass is declassified; codigo also numbers the anomalies recorded
-- in historico_anomalia.
CREATE TABLE voran_pec.motivo_desclassificacao (
    sigla     VARCHAR(10) NOT NULL PRIMARY KEY,
    codigo    BIGINT      NOT NULL UNIQUE,
    descricao VARCHAR(60) NOT NULL
);

-- Carcass typifications; graxaria = 1 sends the half to the rendering plant for
-- the reason in motivo_desclassificacao.
CREATE TABLE voran_pec.tipificacao_gado (
    id_tipificacao_gado     BIGINT      NOT NULL PRIMARY KEY,
    sigla                   VARCHAR(10) NOT NULL,
    descricao               VARCHAR(60) NOT NULL,
    graxaria                NUMERIC(1)  NOT NULL DEFAULT 0,
    motivo_desclassificacao VARCHAR(40)
);

-- Cattle owners and their farms.
CREATE TABLE voran_pec.pecuarista (
    id_pecuarista BIGINT       NOT NULL PRIMARY KEY,
    nome          VARCHAR(100) NOT NULL
);

CREATE TABLE voran_pec.propriedade_rural (
    id_propriedade_rural BIGINT       NOT NULL PRIMARY KEY,
    id_pecuarista        BIGINT       NOT NULL,
    nome                 VARCHAR(100) NOT NULL,
    municipio            VARCHAR(60),
    uf                   VARCHAR(2)
);

-- A purchase of cattle from one owner's farm, for one company and line.
CREATE TABLE voran_pec.ordem_compra_gado (
    id_ordem_compra_gado BIGINT NOT NULL PRIMARY KEY,
    codigo_empresa       BIGINT NOT NULL,
    id_linha_producao    BIGINT NOT NULL,
    id_pecuarista        BIGINT,
    id_propriedade_rural BIGINT,
    data_compra          DATE,
    quantidade           BIGINT
);

-- A slaughter lot: the animals of one purchase order slaughtered together on one
-- date. sequencia numbers the lots of a company's day; id_destino_abate is the
-- destination the lot was bought for.
CREATE TABLE voran_pec.lote_abate (
    id_lote_abate        BIGINT NOT NULL PRIMARY KEY,
    id_ordem_compra_gado BIGINT NOT NULL,
    sequencia            BIGINT NOT NULL,
    data                 DATE    NOT NULL,
    id_destino_abate     BIGINT,
    quantidade           BIGINT
);
CREATE INDEX lote_abate_ordem ON voran_pec.lote_abate (id_ordem_compra_gado);
CREATE INDEX lote_abate_data ON voran_pec.lote_abate (data);

-- Animal identification documents of the traceability system. An animal with a
-- document that is not declassified counts as traced.
CREATE TABLE voran_pec.dia (
    id_dia          BIGINT     NOT NULL PRIMARY KEY,
    numero_dia      BIGINT     NOT NULL,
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
CREATE TABLE voran_pec.registro_abate (
    id_registro_abate          BIGINT       NOT NULL PRIMARY KEY,
    codigo_empresa             BIGINT       NOT NULL,
    data_abate                 DATE         NOT NULL,
    data_hora_abate            TIMESTAMP,
    sequencia_abate            BIGINT       NOT NULL,
    id_lote_abate              BIGINT       NOT NULL,
    id_dia                     BIGINT,
    numero_brinco              BIGINT,
    id_tipificacao             BIGINT,
    id_tipificacao_b           BIGINT,
    id_endereco_almoxarifado   BIGINT,
    id_endereco_almoxarifado_b BIGINT,
    procedencia_camara         BIGINT,
    procedencia_camara_b       BIGINT,
    procedencia_classfinal     BIGINT,
    procedencia_classfinal_b   BIGINT,
    resultado_classificacao    VARCHAR(2),
    motivo_desclassificacao    VARCHAR(10),
    ph                         NUMERIC(4,2),
    ph_b                       NUMERIC(4,2),
    peso                       NUMERIC(7,2),
    peso_b                     NUMERIC(7,2)
);
CREATE INDEX registro_abate_data ON voran_pec.registro_abate (data_abate);
CREATE INDEX registro_abate_lote ON voran_pec.registro_abate (id_lote_abate);

-- Control points of the slaughter line, in the order a carcass passes them.
CREATE TABLE voran_pec.ponto_controle (
    ponto_controle VARCHAR(10) NOT NULL PRIMARY KEY,
    descricao      VARCHAR(60) NOT NULL,
    ordem          BIGINT      NOT NULL
);

CREATE VIEW voran_pec.v_descricao_ponto_controle AS
    SELECT ponto_controle, descricao, ordem FROM voran_pec.ponto_controle;

-- Anomalies found on a carcass at a control point. banda: 'A' or 'B' for one
-- half, 'AB' for the whole carcass (companies that do not classify each half on
-- its own). codigo_anomalia: a codigo of motivo_desclassificacao.
-- resultado_classificacao: 'NR' and 'NE' make the half non-conforming, 'LB' the
-- anomaly was found and released.
CREATE TABLE voran_pec.historico_anomalia (
    id_historico_anomalia   BIGINT      NOT NULL PRIMARY KEY,
    id_registro_abate       BIGINT      NOT NULL,
    ponto_controle          VARCHAR(10) NOT NULL,
    banda                   VARCHAR(2)  NOT NULL,
    codigo_anomalia         BIGINT,
    resultado_classificacao VARCHAR(2),
    data_hora               TIMESTAMP
);
CREATE INDEX historico_anomalia_registro ON voran_pec.historico_anomalia (id_registro_abate);

-- When a chamber was opened for the halves of a slaughter date and when it was
-- closed (empty while still open); maturacao = 1 when the meat matures in it.
CREATE TABLE voran_pec.historico_abertura_camara (
    id_historico_abertura_camara BIGINT     NOT NULL PRIMARY KEY,
    id_camara                    BIGINT     NOT NULL,
    data_abate                   DATE       NOT NULL,
    data_abertura_camara         TIMESTAMP,
    data_fechamento_camara       TIMESTAMP,
    maturacao                    NUMERIC(1) NOT NULL DEFAULT 0
);
CREATE INDEX historico_abertura_camara_data ON voran_pec.historico_abertura_camara (data_abate, id_camara);

-- The report's package functions, named pkg_name__function. They only read; texts
-- are ordered byte by byte (COLLATE "C") and nulls first, as on every engine.

-- The animals slaughtered on the date (its date part) for the line's purchase
-- orders that carry a traceability document that is not declassified.
CREATE FUNCTION voran_pec.pkg_ordem_compra_gado__total_abatido_rastreado(
        id_linha_producao double precision, data timestamp)
    RETURNS bigint LANGUAGE sql STABLE PARALLEL SAFE
    RETURN (SELECT count(*)
              FROM voran_pec.registro_abate r
              JOIN voran_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate
              JOIN voran_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
              JOIN voran_pec.dia d ON d.id_dia = r.id_dia
             WHERE o.id_linha_producao = pkg_ordem_compra_gado__total_abatido_rastreado.id_linha_producao
               AND r.data_abate = pkg_ordem_compra_gado__total_abatido_rastreado.data::date
               AND d.desclassificado = 0);

-- The destinations a half conforms to. The half's pH: side B falls back to side
-- A's reading; the whole carcass ('AB') takes the higher of the two. A half with an
-- NR or NE anomaly of its band before the chamber only keeps the destinations
-- without a pH limit. The half's pH and conformity are worked out once (OFFSET 0
-- keeps them from being folded into the loop over the destinations).
CREATE FUNCTION voran_pec.pkg_destino_abate__concatena_destino_camara(id_registro_abate bigint, banda text)
    RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
    RETURN (SELECT string_agg(d.sigla, ',' ORDER BY d.prioridade NULLS FIRST, d.sigla COLLATE "C")
              FROM (SELECT CASE banda WHEN 'B' THEN coalesce(r.ph_b, r.ph)
                                      WHEN 'AB' THEN CASE WHEN r.ph_b > r.ph THEN r.ph_b ELSE r.ph END
                                      ELSE r.ph END ph,
                           NOT EXISTS (SELECT 1 FROM voran_pec.historico_anomalia h
                                         LEFT JOIN voran_pec.v_descricao_ponto_controle v
                                                ON v.ponto_controle = h.ponto_controle
                                        WHERE h.id_registro_abate = r.id_registro_abate
                                          AND h.banda = pkg_destino_abate__concatena_destino_camara.banda
                                          AND h.resultado_classificacao IN ('NR', 'NE')
                                          AND coalesce(v.ordem, 0) < 7) conforme
                      FROM voran_pec.registro_abate r
                     WHERE r.id_registro_abate = pkg_destino_abate__concatena_destino_camara.id_registro_abate
                    OFFSET 0) m,
                   voran_pec.destino_abate d
             WHERE d.tipo_destino = 'P' AND d.ativo = 1
               AND (d.limite_ph IS NULL OR (d.limite_ph >= m.ph AND m.conforme)));

-- The order of a control point; 0 for a point the view does not list.
CREATE FUNCTION voran_pec.ordem_ponto_controle(ponto text)
    RETURNS bigint LANGUAGE sql STABLE PARALLEL SAFE
    RETURN (SELECT coalesce(max(p.ordem), 0) FROM voran_pec.v_descricao_ponto_controle p
             WHERE p.ponto_controle = ponto);

-- The anomaly codes of a half at a control point (incluir_anteriores = 1: and at
-- every point before it); somente_nao_conformes = 1 keeps results NR and NE only.
-- A report calls it once per half, thousands of times: one index scan whose rows
-- are sorted and made distinct inside the aggregate; the orders of the control
-- points are looked up only when a row needs them (the one asked for once a call).
CREATE FUNCTION voran_pec.pkg_historico_anomalia__concatena_anomalias_ponto_ctrl(
        id_registro_abate bigint, ponto text, somente_nao_conformes double precision,
        incluir_anteriores double precision, banda text)
    RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
    RETURN (SELECT array_to_string(array_agg(DISTINCT h.codigo_anomalia ORDER BY h.codigo_anomalia), ',')
              FROM voran_pec.historico_anomalia h
             WHERE h.id_registro_abate = pkg_historico_anomalia__concatena_anomalias_ponto_ctrl.id_registro_abate
               AND h.banda = pkg_historico_anomalia__concatena_anomalias_ponto_ctrl.banda
               AND h.codigo_anomalia IS NOT NULL
               AND (somente_nao_conformes = 0 OR h.resultado_classificacao IN ('NR', 'NE'))
               AND (h.ponto_controle = ponto
                    OR (incluir_anteriores = 1
                        AND coalesce((SELECT v.ordem FROM voran_pec.v_descricao_ponto_controle v
                                       WHERE v.ponto_controle = h.ponto_controle), 0)
                            < (SELECT voran_pec.ordem_ponto_controle(ponto)))));

-- The anomaly codes of a half at the control points after a point (incluir_ponto
-- = 1: and at the point itself).
CREATE FUNCTION voran_pec.pkg_historico_anomalia__concat_anomalias_maior_q_ponto(
        id_registro_abate bigint, ponto text, somente_nao_conformes double precision,
        incluir_ponto double precision, banda text)
    RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
    RETURN (SELECT array_to_string(array_agg(DISTINCT h.codigo_anomalia ORDER BY h.codigo_anomalia), ',')
              FROM voran_pec.historico_anomalia h
             WHERE h.id_registro_abate = pkg_historico_anomalia__concat_anomalias_maior_q_ponto.id_registro_abate
               AND h.banda = pkg_historico_anomalia__concat_anomalias_maior_q_ponto.banda
               AND h.codigo_anomalia IS NOT NULL
               AND (somente_nao_conformes = 0 OR h.resultado_classificacao IN ('NR', 'NE'))
               AND (coalesce((SELECT v.ordem FROM voran_pec.v_descricao_ponto_controle v
                               WHERE v.ponto_controle = h.ponto_controle), 0)
                    > (SELECT voran_pec.ordem_ponto_controle(ponto))
                    OR (incluir_ponto = 1 AND h.ponto_controle = ponto)));

-- The cattle owner and the farm of a lot's purchase order.
CREATE FUNCTION voran_pec.pkg_lote_abate__nome_pecuarista_lote(id_lote_abate bigint)
    RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
    RETURN (SELECT p.nome
              FROM voran_pec.lote_abate l
              JOIN voran_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
              JOIN voran_pec.pecuarista p ON p.id_pecuarista = o.id_pecuarista
             WHERE l.id_lote_abate = pkg_lote_abate__nome_pecuarista_lote.id_lote_abate);

CREATE FUNCTION voran_pec.pkg_lote_abate__propriedade_rural_lote(id_lote_abate bigint)
    RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
    RETURN (SELECT pr.nome
              FROM voran_pec.lote_abate l
              JOIN voran_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
              JOIN voran_pec.propriedade_rural pr ON pr.id_propriedade_rural = o.id_propriedade_rural
             WHERE l.id_lote_abate = pkg_lote_abate__propriedade_rural_lote.id_lote_abate);

GRANT USAGE ON SCHEMA voran_pec TO voran_user;
GRANT SELECT ON ALL TABLES IN SCHEMA voran_pec TO voran_user;
