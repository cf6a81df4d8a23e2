CREATE TABLE "Customers"(id INTEGER, name TEXT, city TEXT);
INSERT INTO "Customers" VALUES (2, 'Çağrı Öztürk', 'Ankara'), (4, 'Gül Ak', 'Ankara'), (1, 'Ayşe Işık', 'İzmir'), (3, 'Ümit Şen', 'İzmir');
CREATE TABLE "Orders"(id INTEGER, customer INTEGER, day DATE, amount NUMERIC(8,2), note TEXT, paid BOOLEAN);
INSERT INTO "Orders" VALUES (10, 1, '2026-01-05', 12.50, 'ilk', TRUE), (11, 1, '2026-02-10', 7.25, NULL, FALSE),
  (12, 2, '2026-03-01', 100, 'çok', TRUE), (13, 3, '2026-03-15', 3.75, NULL, NULL);
