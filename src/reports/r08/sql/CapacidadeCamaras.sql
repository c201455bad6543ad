-- The capacity of every chamber that has one, for the chamber map's gauge; read
-- only where the chamber table has the column.
SELECT C.ID_CAMARA ID_CAMARA,
       C.CAPACIDADE CAPACIDADE
  FROM VORAN_MAT.CAMARA C
 WHERE C.CAPACIDADE > 0
