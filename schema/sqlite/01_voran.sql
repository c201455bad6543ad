-- Session objects and built-ins (schema voran on the plant's server).
-- SQLite has no schemas: every table carries its bare name.

-- The one-row table that constant SELECTs read from.
CREATE TABLE dual (
    dummy VARCHAR(1) NOT NULL
);
INSERT INTO dual (dummy) VALUES ('X');

-- Database roles a session may enable with set_role(nome, senha). Only a salted
-- hash of each password is kept: senha_sha256 is the lower-case hex SHA-256 of the
-- UTF-8 text sal || senha.
CREATE TABLE papel_banco (
    nome         VARCHAR(30) NOT NULL PRIMARY KEY,
    sal          VARCHAR(64) NOT NULL,
    senha_sha256 VARCHAR(64) NOT NULL
);

-- How far the server's clock runs ahead of (positive) or behind (negative) the
-- clock of the machine that evaluates sysdate(), in seconds. Exactly one row.
CREATE TABLE relogio_servidor (
    id                    INTEGER NOT NULL PRIMARY KEY CHECK (id = 1),
    deslocamento_segundos INTEGER NOT NULL
);
INSERT INTO relogio_servidor (id, deslocamento_segundos) VALUES (1, 0);

-- Companies a database user may work with (permissao_empresa). A user with no
-- row here may work with every company; a user with rows only with those.
CREATE TABLE usuario_empresa (
    usuario        VARCHAR(30) NOT NULL,
    codigo_empresa INTEGER     NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

-- clausula_in is not created here: every connection creates its own TEMP table
-- of that name when it opens (see installSqliteFunctions), so that the scratch
-- rows of one session are never seen by another.
