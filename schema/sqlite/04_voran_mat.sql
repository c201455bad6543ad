-- Chambers and warehouses (schema voran_mat).

-- tipo_camara: 'C' ordinary cooling chamber, 'S' quarantine ("sequestro") chamber.
-- codigo_camara is the code users type; numero_camara the number painted on the
-- door, unique within a company.
CREATE TABLE camara (
    id_camara     INTEGER     NOT NULL PRIMARY KEY,
    codigo_camara INTEGER     NOT NULL UNIQUE,
    numero_camara INTEGER     NOT NULL,
    descricao     VARCHAR(60) NOT NULL,
    tipo_camara   VARCHAR(1)  NOT NULL,
    ativo         NUMERIC(1)  NOT NULL DEFAULT 1,
    capacidade    INTEGER
);

CREATE TABLE almoxarifado (
    codigo_almoxarifado INTEGER     NOT NULL PRIMARY KEY,
    codigo_empresa      INTEGER     NOT NULL,
    descricao           VARCHAR(60) NOT NULL
);

-- A storage address of a warehouse: for the cooling chambers, one rail of one
-- chamber. A carcass half hangs at an address.
CREATE TABLE endereco_almoxarifado (
    id_endereco_almoxarifado INTEGER     NOT NULL PRIMARY KEY,
    codigo_almoxarifado      INTEGER     NOT NULL,
    id_camara                INTEGER,
    descricao                VARCHAR(60) NOT NULL
);
CREATE INDEX endereco_almoxarifado_camara ON endereco_almoxarifado (id_camara);
