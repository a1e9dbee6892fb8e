// The built-in words of the image dialogs, 131 per language, stored as UTF-8 (this platform's code
// page): English and Dutch use plain ASCII only.
#include "image/core/words/dialog_words.h"

namespace pxwords {

// clang-format off

// English
extern const char *const EnglishWords[131] = {
    "Preview", "Original", "Result", "OK", "Cancel", "Lock preview", "Copy Result to Original", "Contrast",
    "Brightness", "Hue", "Saturation", "Value", "Base color", "New color", "Luminosity", "Red", "Green", "Blue",
    "Filter values", "Presets", "Divisor", "Load", "Save", "Equalization", "Threshold", "Equalize", "Histogram",
    "Gray", "Light", "Left", "Top", "Width", "Height", "Color", "Original image quantity", "Lens", "Refraction",
    "Parameters Preview", "Quality", "DCT method", "Smoothing factor", "Gray scale", "Optimal Huffman",
    "Original size", "Compressed size", "Advanced", "Progressive", "Compression", "Image index", "Photometric",
    "Scanned document info", "Name", "Description", "Page name", "Page number", "of", "Horiz. Position (inch)",
    "Vert. Position (inch)", "Colors", "Transparent", "Transparent color", "Interlaced", "Background",
    "Horiz. Position", "Vert. Position", "Delay time", "Filter", "Wave", "Amplitude", "Wave length", "Phase",
    "Reflective", "User filter", "Morphing filters", "Window size", "Maximum", "Minimum", "Opening", "Closing",
    "Rotate", "Flip", "Horizontal", "Vertical", "Frequency domain image", "Select the region to clean", "Clear",
    "Reset", "Animate", "Load filter", "Save filter", "Bump map", "Print", "Margins", "inches", "Right", "Bottom",
    "Position", "Size", "Normal", "Fit to page", "Stretch to page", "Specified size", "Gamma correction", "Value",
    "Print Setup", "Left Margin", "Top Margin", "Right Margin", "Bottom Margin", "Location/size", "Top Left",
    "Top Center", "Top Right", "Center Left", "Center", "Center Right", "Bottom Left", "Bottom Center",
    "Bottom Right", "Close", "Apply", "Measure Units", "Units", "Rate", "All graphics", "Video for Windows", "File",
    "Mem", "Automatically updates your preview with the changes you have selected", "Print All", "Print Selected",
};

// Italian
extern const char *const ItalianWords[131] = {
    "Anteprima", "Originale", "Risultato", "OK", "Annulla", "Blocca anteprima", "Copia risultato nell'originale",
    "Contrasto", "Luminosità", "Tinta", "Saturazione", "Valore", "Colore base", "Nuovo colore", "Luminanza", "Rosso",
    "Verde", "Blu", "Valori filtro", "Predefiniti", "Divisore", "Carica", "Salva", "Equalizzazione", "Soglia",
    "Equalizza", "Istogramma", "Grigio", "Luce", "Sinistra", "Alto", "Larghezza", "Altezza", "Colore",
    "Quantità immagine originale", "Lente", "Rifrazione", "Anteprima parametri", "Qualità", "Metodo DCT",
    "Fattore di smussatura", "Scala di grigi", "Huffman ottimizzato", "Dimensione originale", "Dimensione compressa",
    "Avanzate", "Progressivo", "Compressione", "Indice immagine", "Fotometria", "Informazioni documento acquisito",
    "Nome", "Descrizione", "Nome pagina", "Numero pagina", "di", "Posizione orizz. (pollici)",
    "Posizione vert. (pollici)", "Colori", "Trasparente", "Colore trasparente", "Interlacciato", "Sfondo",
    "Posizione orizz.", "Posizione vert.", "Tempo di ritardo", "Filtro", "Onda", "Ampiezza", "Lunghezza d'onda",
    "Fase", "Riflessione", "Filtro utente", "Filtri morfologici", "Dimensione finestra", "Massimo", "Minimo",
    "Apertura", "Chiusura", "Ruota", "Capovolgi", "Orizzontale", "Verticale", "Immagine nel dominio delle frequenze",
    "Seleziona la regione da pulire", "Pulisci", "Ripristina", "Anima", "Carica filtro", "Salva filtro", "Bump map",
    "Stampa", "Margini", "pollici", "Destra", "Basso", "Posizione", "Dimensione", "Normale", "Adatta alla pagina",
    "Estendi alla pagina", "Dimensione specificata", "Correzione gamma", "Valore", "Imposta stampa",
    "Margine sinistro", "Margine superiore", "Margine destro", "Margine inferiore", "Posizione/dimensione",
    "In alto a sinistra", "In alto al centro", "In alto a destra", "Al centro a sinistra", "Centro",
    "Al centro a destra", "In basso a sinistra", "In basso al centro", "In basso a destra", "Chiudi", "Applica",
    "Unità di misura", "Unità", "Qualità", "Tutti", "Video for Windows", "File", "Mem",
    "Aggiorna automaticamente l'anteprima", "Stampa tutto", "Stampa selezionati",
};

// German
extern const char *const GermanWords[131] = {
    "Vorschau", "Original", "Ergebnis", "OK", "Abbrechen", "Vorschau einfrieren", "Ergebnis ins Original kopieren",
    "Kontrast", "Helligkeit", "Farbton", "Sättigung", "Wert", "Grundfarbe", "Neue Farbe", "Leuchtkraft", "Rot",
    "Grün", "Blau", "Filterwerte", "Vorgaben", "Divisor", "Laden", "Speichern", "Ausgleich", "Schwellwert",
    "Ausgleichen", "Histogramm", "Grau", "Licht", "Links", "Oben", "Breite", "Höhe", "Farbe",
    "Anteil des Originalbildes", "Linse", "Brechung", "Parametervorschau", "Qualität", "DCT-Verfahren",
    "Glättungsfaktor", "Graustufen", "Optimiertes Huffman", "Originalgröße", "Komprimierte Größe", "Erweitert",
    "Progressiv", "Kompression", "Bildindex", "Photometrie", "Angaben zum gescannten Dokument", "Name",
    "Beschreibung", "Seitenname", "Seitennummer", "von", "Horiz. Position (Zoll)", "Vert. Position (Zoll)", "Farben",
    "Transparent", "Transparente Farbe", "Zeilensprung", "Hintergrund", "Horiz. Position", "Vert. Position",
    "Verzögerung", "Filter", "Welle", "Amplitude", "Wellenlänge", "Phase", "Spiegelnd", "Benutzerfilter",
    "Morphologische Filter", "Fenstergröße", "Maximum", "Minimum", "Öffnen", "Schließen", "Drehen", "Spiegeln",
    "Horizontal", "Vertikal", "Bild im Frequenzbereich", "Zu bereinigenden Bereich wählen", "Löschen", "Zurücksetzen",
    "Animieren", "Filter laden", "Filter speichern", "Bump map", "Drucken", "Ränder", "Zoll", "Rechts", "Unten",
    "Position", "Größe", "Normal", "An Seite anpassen", "Auf Seite strecken", "Angegebene Größe", "Gammakorrektur",
    "Wert", "Druckeinrichtung", "Linker Rand", "Oberer Rand", "Rechter Rand", "Unterer Rand", "Position/Größe",
    "Oben links", "Oben Mitte", "Oben rechts", "Mitte links", "Mitte", "Mitte rechts", "Unten links", "Unten Mitte",
    "Unten rechts", "Schließen", "Übernehmen", "Maßeinheiten", "Einheiten", "Rate", "Alle Bilddateien",
    "Video für Windows", "Datei", "Ram", "Vorschau einfrieren", "Alles drucken", "Auswahl drucken",
};

// Spanish
extern const char *const SpanishWords[131] = {
    "Vista previa", "Original", "Resultado", "Aceptar", "Cancelar", "Bloquear vista previa",
    "Copiar resultado en original", "Contraste", "Brillo", "Tono", "Saturación", "Valor", "Color base", "Color nuevo",
    "Luminosidad", "Rojo", "Verde", "Azul", "Valores del filtro", "Preajustes", "Divisor", "Cargar", "Guardar",
    "Ecualización", "Umbral", "Ecualizar", "Histograma", "Gris", "Luz", "Izquierda", "Arriba", "Ancho", "Alto",
    "Color", "Cantidad de imagen original", "Lente", "Refracción", "Vista previa de parámetros", "Calidad",
    "Método DCT", "Factor de suavizado", "Escala de grises", "Huffman óptimo", "Tamaño original", "Tamaño comprimido",
    "Avanzado", "Progresivo", "Compresión", "Índice de imagen", "Fotométrico", "Información del documento escaneado",
    "Nombre", "Descripción", "Nombre de página", "Número de página", "de", "Posición horiz. (pulgadas)",
    "Posición vert. (pulgadas)", "Colores", "Transparente", "Color transparente", "Entrelazado", "Fondo",
    "Posición horiz.", "Posición vert.", "Tiempo de retardo", "Filtro", "Onda", "Amplitud", "Longitud de onda",
    "Fase", "Reflectante", "Filtro de usuario", "Filtros morfológicos", "Tamaño de ventana", "Máximo", "Mínimo",
    "Apertura", "Cierre", "Girar", "Voltear", "Horizontal", "Vertical", "Imagen en el dominio de la frecuencia",
    "Seleccione la región a limpiar", "Borrar", "Restablecer", "Animar", "Cargar filtro", "Guardar filtro",
    "Bump map", "Imprimir", "Márgenes", "pulgadas", "Derecha", "Abajo", "Posición", "Tamaño", "Normal",
    "Ajustar a la página", "Estirar a la página", "Tamaño especificado", "Corrección gamma", "Valor",
    "Configurar impresión", "Margen izquierdo", "Margen superior", "Margen derecho", "Margen inferior",
    "Posición/tamaño", "Arriba a la izquierda", "Arriba al centro", "Arriba a la derecha", "Centro a la izquierda",
    "Centro", "Centro a la derecha", "Abajo a la izquierda", "Abajo al centro", "Abajo a la derecha", "Cerrar",
    "Aplicar", "Unidades de medida", "Unidades", "Rate", "All graphics", "Video for Windows", "File", "Mem",
    "Bloquear vista previa", "Imprimir todo", "Imprimir selección",
};

// French
extern const char *const FrenchWords[131] = {
    "Prévisualisation", "Original", "Résultat", "OK", "Annuler", "Bloquer la prévisualisation",
    "Copier le résultat dans l'original", "Contraste", "Luminosité", "Teinte", "Saturation", "Valeur",
    "Couleur de base", "Nouvelle couleur", "Luminance", "Rouge", "Vert", "Bleu", "Valeurs du filtre", "Préréglages",
    "Diviseur", "Charger", "Enregistrer", "Égalisation", "Seuil", "Égaliser", "Histogramme", "Gris", "Lumière",
    "Gauche", "Haut", "Largeur", "Hauteur", "Couleur", "Quantité de l'image originale", "Lentille", "Réfraction",
    "Aperçu des paramètres", "Qualité", "Méthode DCT", "Facteur de lissage", "Niveaux de gris", "Huffman optimisé",
    "Taille originale", "Taille compressée", "Avancé", "Progressif", "Compression", "Index de l'image", "Photométrie",
    "Informations du document numérisé", "Nom", "Description", "Nom de la page", "Numéro de page", "sur",
    "Position horiz. (pouces)", "Position vert. (pouces)", "Couleurs", "Transparent", "Couleur transparente",
    "Entrelacé", "Arrière-plan", "Position horiz.", "Position vert.", "Délai", "Filtre", "Vague", "Amplitude",
    "Longueur d'onde", "Phase", "Réfléchissant", "Filtre utilisateur", "Filtres morphologiques",
    "Taille de la fenêtre", "Maximum", "Minimum", "Ouverture", "Fermeture", "Rotation", "Retourner", "Horizontal",
    "Vertical", "Image dans le domaine fréquentiel", "Sélectionnez la région à nettoyer", "Effacer", "Réinitialiser",
    "Animer", "Charger un filtre", "Enregistrer le filtre", "Bump map", "Imprimer", "Marges", "pouces", "Droite",
    "Bas", "Position", "Taille", "Normal", "Ajuster à la page", "Étirer sur la page", "Taille spécifiée",
    "Correction gamma", "Valeur", "Mise en page", "Marge gauche", "Marge supérieure", "Marge droite",
    "Marge inférieure", "Position/taille", "En haut à gauche", "En haut au centre", "En haut à droite",
    "Au centre à gauche", "Centre", "Au centre à droite", "En bas à gauche", "En bas au centre", "En bas à droite",
    "Fermer", "Appliquer", "Unités de mesure", "Unités", "Rate", "All graphics", "Video for Windows", "File", "Mem",
    "Bloquer la prévisualisation", "Tout imprimer", "Imprimer la sélection",
};

// Portuguese
extern const char *const PortugueseWords[131] = {
    "Pré-visualização", "Original", "Resultado", "OK", "Cancelar", "Bloquear pré-visualização",
    "Copiar resultado para o original", "Contraste", "Brilho", "Matiz", "Saturação", "Valor", "Cor base", "Nova cor",
    "Luminosidade", "Vermelho", "Verde", "Azul", "Valores do filtro", "Predefinições", "Divisor", "Carregar",
    "Guardar", "Equalização", "Limiar", "Equalizar", "Histograma", "Cinzento", "Luz", "Esquerda", "Topo", "Largura",
    "Altura", "Cor", "Quantidade da imagem original", "Lente", "Refração", "Pré-visualização de parâmetros",
    "Qualidade", "Método DCT", "Fator de suavização", "Escala de cinzentos", "Huffman otimizado", "Tamanho original",
    "Tamanho comprimido", "Avançado", "Progressivo", "Compressão", "Índice da imagem", "Fotométrico",
    "Informação do documento digitalizado", "Nome", "Descrição", "Nome da página", "Número da página", "de",
    "Posição horiz. (polegadas)", "Posição vert. (polegadas)", "Cores", "Transparente", "Cor transparente",
    "Entrelaçado", "Fundo", "Posição horiz.", "Posição vert.", "Tempo de atraso", "Filtro", "Onda", "Amplitude",
    "Comprimento de onda", "Fase", "Refletor", "Filtro do utilizador", "Filtros morfológicos", "Tamanho da janela",
    "Máximo", "Mínimo", "Abertura", "Fecho", "Rodar", "Inverter", "Horizontal", "Vertical",
    "Imagem no domínio da frequência", "Selecione a região a limpar", "Limpar", "Repor", "Animate", "Carregar filtro",
    "Guardar filtro", "Bump map", "Imprimir", "Margens", "polegadas", "Direita", "Inferior", "Posição", "Tamanho",
    "Normal", "Ajustar à página", "Esticar à página", "Tamanho especificado", "Correção gama", "Valor",
    "Configurar impressão", "Margem esquerda", "Margem superior", "Margem direita", "Margem inferior",
    "Posição/tamanho", "Superior esquerdo", "Superior centro", "Superior direito", "Centro esquerdo", "Centro",
    "Centro direito", "Inferior esquerdo", "Inferior centro", "Inferior direito", "Fechar", "Aplicar",
    "Unidades de medida", "Unidades", "Rate", "All graphics", "Video for Windows", "File", "Mem",
    "Bloquear pré-visualização", "Imprimir tudo", "Imprimir seleção",
};

// Greek
extern const char *const GreekWords[131] = {
    "Προεπισκόπηση", "Πρωτότυπο", "Αποτέλεσμα", "OK", "Άκυρο", "Κλείδωμα προεπισκόπησης",
    "Αντιγραφή αποτελέσματος στο πρωτότυπο", "Αντίθεση", "Φωτεινότητα", "Απόχρωση", "Κορεσμός", "Τιμή",
    "Βασικό χρώμα", "Νέο χρώμα", "Λαμπρότητα", "Κόκκινο", "Πράσινο", "Μπλε", "Τιμές φίλτρου", "Προεπιλογές",
    "Διαιρέτης", "Φόρτωση", "Αποθήκευση", "Εξισορρόπηση", "Κατώφλι", "Εξίσωση", "Ιστόγραμμα", "Γκρι", "Φως",
    "Αριστερά", "Πάνω", "Πλάτος", "Ύψος", "Χρώμα", "Ποσότητα αρχικής εικόνας", "Φακός", "Διάθλαση",
    "Προεπισκόπηση παραμέτρων", "Ποιότητα", "Μέθοδος DCT", "Συντελεστής εξομάλυνσης", "Κλίμακα του γκρι",
    "Βέλτιστο Huffman", "Αρχικό μέγεθος", "Συμπιεσμένο μέγεθος", "Για προχωρημένους", "Προοδευτικό", "Συμπίεση",
    "Δείκτης εικόνας", "Φωτομετρία", "Πληροφορίες σαρωμένου εγγράφου", "Όνομα", "Περιγραφή", "Όνομα σελίδας",
    "Αριθμός σελίδας", "από", "Οριζ. θέση (ίντσες)", "Κατακ. θέση (ίντσες)", "Χρώματα", "Διαφανές", "Διαφανές χρώμα",
    "Πεπλεγμένο", "Φόντο", "Οριζ. θέση", "Κατακ. θέση", "Χρόνος καθυστέρησης", "Φίλτρο", "Κύμα", "Πλάτος κύματος",
    "Μήκος κύματος", "Φάση", "Ανακλαστικό", "Φίλτρο χρήστη", "Μορφολογικά φίλτρα", "Μέγεθος παραθύρου", "Μέγιστο",
    "Ελάχιστο", "Άνοιγμα", "Κλείσιμο", "Περιστροφή", "Αναστροφή", "Οριζόντια", "Κατακόρυφα",
    "Εικόνα πεδίου συχνοτήτων", "Επιλέξτε την περιοχή για καθαρισμό", "Καθαρισμός", "Επαναφορά", "Animate",
    "Load filter", "Save filter", "Bump map", "Εκτύπωση", "Περιθώρια", "ίντσες", "Δεξιά", "Κάτω", "Θέση", "Μέγεθος",
    "Κανονικό", "Προσαρμογή στη σελίδα", "Επέκταση στη σελίδα", "Καθορισμένο μέγεθος", "Διόρθωση γάμμα", "Τιμή",
    "Ρύθμιση εκτύπωσης", "Αριστερό περιθώριο", "Επάνω περιθώριο", "Δεξί περιθώριο", "Κάτω περιθώριο", "Θέση/μέγεθος",
    "Πάνω αριστερά", "Πάνω κέντρο", "Πάνω δεξιά", "Κέντρο αριστερά", "Κέντρο", "Κέντρο δεξιά", "Κάτω αριστερά",
    "Κάτω κέντρο", "Κάτω δεξιά", "Κλείσιμο", "Apply", "Measure Units", "Units", "Rate", "All graphics",
    "Video for Windows", "File", "Mem", "Κλείδωμα προεπισκόπησης", "Print All", "Print Selected",
};

// Russian
extern const char *const RussianWords[131] = {
    "Просмотр", "Оригинал", "Результат", "OK", "Отмена", "Блокировать", "Копировать результат в оригинал", "Контраст",
    "Яркость", "Оттенок", "Насыщенность", "Значение", "Основной цвет", "Новый цвет", "Светимость", "Красный",
    "Зелёный", "Синий", "Значения фильтра", "Наборы", "Делитель", "Загрузить", "Сохранить", "Выравнивание", "Порог",
    "Выровнять", "Гистограмма", "Серый", "Свет", "Слева", "Сверху", "Ширина", "Высота", "Цвет",
    "Доля исходного изображения", "Линза", "Преломление", "Просмотр параметров", "Качество", "Метод DCT",
    "Коэффициент сглаживания", "Оттенки серого", "Оптимальный Хаффман", "Исходный размер", "Сжатый размер",
    "Дополнительно", "Прогрессивный", "Сжатие", "Номер изображения", "Фотометрия",
    "Сведения о сканированном документе", "Имя", "Описание", "Имя страницы", "Номер страницы", "из",
    "Гориз. позиция (дюймы)", "Верт. позиция (дюймы)", "Цвета", "Прозрачный", "Прозрачный цвет", "Чересстрочный",
    "Фон", "Гориз. позиция", "Верт. позиция", "Задержка", "Фильтр", "Волна", "Амплитуда", "Длина волны", "Фаза",
    "Отражение", "Пользовательский фильтр", "Морфологические фильтры", "Размер окна", "Максимум", "Минимум",
    "Размыкание", "Замыкание", "Повернуть", "Отразить", "По горизонтали", "По вертикали",
    "Изображение в частотной области", "Выберите область для очистки", "Очистить", "Сброс", "Анимация",
    "Загрузить фильтр", "Сохранить фильтр", "Bump map", "Печать", "Поля", "дюймы", "Справа", "Снизу", "Положение",
    "Размер", "Обычный", "Fit to page", "Stretch to page", "Заданный размер", "Гамма-коррекция", "Значение",
    "Настройка печати", "Левое поле", "Верхнее поле", "Правое поле", "Нижнее поле", "Положение/размер",
    "Вверху слева", "Вверху по центру", "Вверху справа", "По центру слева", "По центру", "По центру справа",
    "Внизу слева", "Внизу по центру", "Внизу справа", "Закрыть", "Применить", "Единицы измерения", "Единицы",
    "Степень", "Все изображения", "Видео для Windows", "Файл", "Mem", "Блокировать", "Print All", "Print Selected",
};

// Dutch
extern const char *const DutchWords[131] = {
    "Voorbeeld", "Origineel", "Resultaat", "OK", "Annuleren", "Voorbeeld vastzetten",
    "Resultaat naar origineel kopieren", "Contrast", "Helderheid", "Tint", "Verzadiging", "Waarde", "Basiskleur",
    "Nieuwe kleur", "Lichtsterkte", "Rood", "Groen", "Blauw", "Filterwaarden", "Voorinstellingen", "Deler", "Laden",
    "Opslaan", "Egalisatie", "Drempel", "Egaliseren", "Histogram", "Grijs", "Licht", "Links", "Boven", "Breedte",
    "Hoogte", "Kleur", "Hoeveelheid origineel beeld", "Lens", "Breking", "Voorbeeld parameters", "Kwaliteit",
    "DCT-methode", "Afvlakfactor", "Grijstinten", "Optimale Huffman", "Oorspronkelijke grootte",
    "Gecomprimeerde grootte", "Geavanceerd", "Progressief", "Compressie", "Beeldindex", "Fotometrisch",
    "Gegevens gescand document", "Naam", "Beschrijving", "Paginanaam", "Paginanummer", "van", "Horiz. positie (inch)",
    "Vert. positie (inch)", "Kleuren", "Transparant", "Transparante kleur", "Geinterlinieerd", "Achtergrond",
    "Horiz. positie", "Vert. positie", "Vertraging", "Filter", "Golf", "Amplitude", "Golflengte", "Fase",
    "Spiegelend", "Eigen filter", "Morfologische filters", "Venstergrootte", "Maximum", "Minimum", "Openen",
    "Sluiten", "Draaien", "Spiegelen", "Horizontaal", "Verticaal", "Beeld in frequentiedomein",
    "Kies het gebied om op te schonen", "Wissen", "Herstellen", "Animeren", "Filter laden", "Filter opslaan",
    "Bump map", "Afdrukken", "Marges", "inch", "Rechts", "Onder", "Positie", "Grootte", "Normaal",
    "Passend op pagina", "Uitrekken tot pagina", "Opgegeven grootte", "Gammacorrectie", "Waarde",
    "Afdrukinstellingen", "Linkermarge", "Bovenmarge", "Rechtermarge", "Ondermarge", "Positie/grootte", "Linksboven",
    "Midden boven", "Rechtsboven", "Midden links", "Midden", "Midden rechts", "Linksonder", "Midden onder",
    "Rechtsonder", "Sluiten", "Toepassen", "Maateenheden", "Eenheden", "Rate", "All graphics", "Video for Windows",
    "File", "Mem", "Voorbeeld vastzetten", "Alles afdrukken", "Selectie afdrukken",
};

// Swedish
extern const char *const SwedishWords[131] = {
    "Förhandsgranskning", "Original", "Resultat", "OK", "Avbryt", "Lås förhandsgranskning",
    "Kopiera resultat till original", "Kontrast", "Ljusstyrka", "Nyans", "Mättnad", "Värde", "Grundfärg", "Ny färg",
    "Luminans", "Röd", "Grön", "Blå", "Filtervärden", "Förval", "Delare", "Läs in", "Spara", "Utjämning", "Tröskel",
    "Utjämna", "Histogram", "Grå", "Ljus", "Vänster", "Överkant", "Bredd", "Höjd", "Färg", "Andel av originalbilden",
    "Lins", "Brytning", "Förhandsgranska parametrar", "Kvalitet", "DCT-metod", "Utjämningsfaktor", "Gråskala",
    "Optimal Huffman", "Originalstorlek", "Komprimerad storlek", "Avancerat", "Progressiv", "Komprimering",
    "Bildindex", "Fotometrisk", "Information om skannat dokument", "Namn", "Beskrivning", "Sidnamn", "Sidnummer",
    "av", "Vågr. position (tum)", "Lodr. position (tum)", "Färger", "Genomskinlig", "Genomskinlig färg",
    "Sammanflätad", "Bakgrund", "Vågr. position", "Lodr. position", "Fördröjning", "Filter", "Våg", "Amplitud",
    "Våglängd", "Fas", "Reflekterande", "Användarfilter", "Morfologiska filter", "Fönsterstorlek", "Maximum",
    "Minimum", "Öppning", "Stängning", "Rotera", "Vänd", "Vågrätt", "Lodrätt", "Bild i frekvensdomänen",
    "Välj området som ska rensas", "Rensa", "Återställ", "Animera", "Läs in filter", "Spara filter", "Reliefkarta",
    "Skriv ut", "Marginaler", "tum", "Höger", "Nederkant", "Position", "Storlek", "Normal", "Anpassa till sidan",
    "Sträck ut till sidan", "Angiven storlek", "Gammakorrigering", "Värde", "Utskriftsformat", "Vänstermarginal",
    "Övre marginal", "Högermarginal", "Nedre marginal", "Placering/storlek", "Övre vänster", "Övre mitten",
    "Övre höger", "Mitten vänster", "Mitten", "Mitten höger", "Nedre vänster", "Nedre mitten", "Nedre höger", "Stäng",
    "Verkställ", "Måttenheter", "Enheter", "Proportion", "All graphics", "Video for Windows", "File", "Mem",
    "Lås förhandsgranskning", "Print All", "Print Selected",
};

// Polish
extern const char *const PolishWords[131] = {
    "Podgląd", "Oryginał", "Wynik", "OK", "Anuluj", "Zablokuj podgląd", "Kopiuj wynik do oryginału", "Kontrast",
    "Jasność", "Odcień", "Nasycenie", "Wartość", "Kolor bazowy", "Nowy kolor", "Luminancja", "Czerwony", "Zielony",
    "Niebieski", "Wartości filtra", "Ustawienia", "Dzielnik", "Wczytaj", "Zapisz", "Wyrównanie", "Próg", "Wyrównaj",
    "Histogram", "Szary", "Światło", "Lewo", "Góra", "Szerokość", "Wysokość", "Kolor", "Udział oryginalnego obrazu",
    "Soczewka", "Załamanie", "Podgląd parametrów", "Jakość", "Metoda DCT", "Współczynnik wygładzania",
    "Skala szarości", "Optymalny Huffman", "Rozmiar oryginalny", "Rozmiar po kompresji", "Zaawansowane",
    "Progresywny", "Kompresja", "Indeks obrazu", "Fotometria", "Informacje o zeskanowanym dokumencie", "Nazwa",
    "Opis", "Nazwa strony", "Numer strony", "z", "Poz. pozioma (cale)", "Poz. pionowa (cale)", "Kolory",
    "Przezroczysty", "Kolor przezroczysty", "Z przeplotem", "Tło", "Poz. pozioma", "Poz. pionowa", "Opóźnienie",
    "Filtr", "Fala", "Amplituda", "Długość fali", "Faza", "Odbicie", "Filtr użytkownika", "Filtry morfologiczne",
    "Rozmiar okna", "Maksimum", "Minimum", "Otwarcie", "Zamknięcie", "Obróć", "Odwróć", "Poziomo", "Pionowo",
    "Obraz w dziedzinie częstotliwości", "Zaznacz obszar do oczyszczenia", "Wyczyść", "Resetuj", "Animuj",
    "Wczytaj filtr", "Zapisz filtr", "Mapa wypukłości", "Drukuj", "Marginesy", "cale", "Prawo", "Dół", "Położenie",
    "Rozmiar", "Normalny", "Dopasuj do strony", "Rozciągnij na stronę", "Podany rozmiar", "Korekcja gamma", "Wartość",
    "Ustawienia wydruku", "Lewy margines", "Górny margines", "Prawy margines", "Dolny margines", "Położenie/rozmiar",
    "Góra lewo", "Góra środek", "Góra prawo", "Środek lewo", "Środek", "Środek prawo", "Dół lewo", "Dół środek",
    "Dół prawo", "Zamknij", "Zastosuj", "Jednostki miary", "Jednostki", "", "All graphics", "Video for Windows",
    "File", "Mem", "Zablokuj podgląd", "Print All", "Print Selected",
};

// clang-format on

} // namespace pxwords
